// What the window remembers from one run to the next, in a settings file of the test's own
// (support/window_fixture.h): its place on the screen and the files last opened.
#include "ui/window/window_settings.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>

#include "support/window_fixture.h"
#include "ui/files/recent_files.h"

using namespace gw;
using namespace gw::test;

namespace {

// The paths the recent-files menu offers, in its order, with the texts of their entries.
struct Shown {
    QStringList paths;
    QStringList texts;
};
Shown RecentMenu(TestForm& form) {
    form.MenuRecent->Refill();
    Shown shown;
    for (QAction* entry : form.MenuRecent->actions()) {
        if (entry->data().toString().isEmpty()) continue;
        shown.paths << entry->data().toString();
        shown.texts << entry->text();
    }
    return shown;
}

QAction* ClearEntry(TestForm& form) {
    form.MenuRecent->Refill();
    return form.MenuRecent->findChild<QAction*>(QStringLiteral("MenuClearRecent"));
}

QRect Available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

QString Describe(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Settings written from now on go below path, until the object goes: in either format, since
// the program keeps an INI file on Windows.
struct SettingsAt {
    explicit SettingsAt(const QString& path) { Set(path); }
    ~SettingsAt() { Set(TemporaryUserFolder() + "/config"); }
    static void Set(const QString& path) {
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, path);
    }
};

}  // namespace

class WindowSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(dir.isValid()); }

    // The place a window was closed at comes back where it still fits a screen, its frame
    // included; one that no longer fits is moved inside the screen, keeping its size where the
    // screen has room for it.
    void theWindowOpensWhereItWasClosedWhenItFits_data() {
        QTest::addColumn<QRect>("closedAt");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<bool>("restored");
        QTest::addColumn<bool>("sizeKept");
        const QRect screen = Available();
        QTest::newRow("inside the screen")
            << QRect(screen.topLeft() + QPoint(10, 20), QSize(700, 500)) << false << true << true;
        QTest::newRow("maximised")
            << QRect(screen.topLeft() + QPoint(30, 40), QSize(650, 470)) << true << true << true;
        QTest::newRow("off every screen")
            << QRect(screen.bottomRight() + QPoint(200, 200), QSize(700, 500)) << false << false
            << true;
        QTest::newRow("partly off the right edge")
            << QRect(screen.right() - 300, screen.top() + 40, 700, 500) << false << false << true;
        QTest::newRow("title bar above the top edge")
            << QRect(screen.left() + 20, screen.top() - 15, 700, 500) << false << false << true;
        QTest::newRow("larger than the screen")
            << QRect(screen.topLeft(), screen.size() + QSize(200, 100)) << false << false << false;
    }
    void theWindowOpensWhereItWasClosedWhenItFits() {
        QFETCH(QRect, closedAt);
        QFETCH(bool, maximized);
        QFETCH(bool, restored);
        QFETCH(bool, sizeKept);
        {
            Window first;
            first.form->setGeometry(closedAt);
            if (maximized) first.form->showMaximized();
            QTest::qWait(0);
            first.form->close();
            QVERIFY(!first.form->isVisible());
        }
        Window next(Window::Settings::Kept);
        QCOMPARE(next.form->isMaximized(), maximized);
        if (restored) {
            QCOMPARE(next.form->normalGeometry(), closedAt);
        } else {
            QTRY_VERIFY2(Available().contains(next.form->frameGeometry()),
                         qPrintable(Describe(next.form->frameGeometry())));
            if (sizeKept) QCOMPARE(next.form->size(), closedAt.size());
        }
    }

    // The whole frame, title bar included, lies inside the screen's available area when the
    // window opens at its default place: also where the screen is smaller than the default size
    // (a test of its own runs this at QT_SCALE_FACTOR=2 on a 1280 x 900 screen).
    void theWholeFrameFitsTheScreen() {
        Window w;
        QTRY_VERIFY2(w.form->frameGeometry() != w.form->geometry(), "the platform gives no frame");
        QTRY_VERIFY2(
            Available().contains(w.form->frameGeometry()),
            qPrintable(Describe(w.form->frameGeometry()) + " in " + Describe(Available())));
        if (qgetenv("QT_SCALE_FACTOR") == "2") {
            QCOMPARE(Available().size(), QSize(640, 450));
            QCOMPARE(w.form->frameGeometry().top(), 0);
        }
    }

    // The files opened in one window are offered in another and after a restart, newest first.
    void recentFilesAcrossTwoWindowsAndARestart() {
        const QString first = dir.filePath("first.ini");
        const QString second = dir.filePath("second.ini");
        WriteFile(first, "[config]\r\n");
        WriteFile(second, ";second\r\n");
        {
            Window a;
            Window b(Window::Settings::Kept);
            QVERIFY(RecentMenu(*b.form).paths.isEmpty());
            a.Open(first);
            a.Open(second);
            QCOMPARE(RecentMenu(*b.form).paths, (QStringList{second, first}));
            QCOMPARE(RecentMenu(*b.form).texts, (QStringList{"&1 " + second, "&2 " + first}));
            b.Open(first);
            QCOMPARE(RecentMenu(*a.form).paths, (QStringList{first, second}));
        }
        // Started again: Alt+F, R, 1 opens the file opened last.
        Window again(Window::Settings::Kept);
        QCOMPARE(RecentMenu(*again.form).paths, (QStringList{first, second}));
        QTest::keyClick(again.form.get(), Qt::Key_F, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(),
                     static_cast<QWidget*>(again.form->MenuFile));
        QTest::keyClick(again.form->MenuFile, Qt::Key_R);
        QTRY_COMPARE(QApplication::activePopupWidget(),
                     static_cast<QWidget*>(again.form->MenuRecent));
        QTest::keyClick(again.form->MenuRecent, Qt::Key_1);
        QTRY_COMPARE(again.form->CurrentFileName(), QDir::toNativeSeparators(first));
        QCOMPARE(again.form->Tree().NodeCount(), 2);
        QVERIFY(again.dialogs.errors.isEmpty());
    }

    void theListHoldsTheTenNewestWithTheirAccessKeys() {
        Window w;
        QStringList opened;
        for (int i = 0; i < 12; ++i) {
            opened.prepend(dir.filePath(QStringLiteral("f%1 & co.ini").arg(i)));
            WriteFile(opened.front(), "");
            w.Open(opened.front());
        }
        const Shown shown = RecentMenu(*w.form);
        QCOMPARE(shown.paths, opened.mid(0, 10));
        QCOMPARE(shown.texts.front(), "&1 " + dir.filePath("f11 && co.ini"));
        QCOMPARE(shown.texts[8], "&9 " + dir.filePath("f3 && co.ini"));
        QCOMPARE(shown.texts[9], "1&0 " + dir.filePath("f2 && co.ini"));
        // Opened again, an older file comes first and stands there once.
        w.Open(opened[5]);
        QCOMPARE(RecentMenu(*w.form).paths.mid(0, 2), (QStringList{opened[5], opened[0]}));
        QCOMPARE(RecentMenu(*w.form).paths.count(opened[5]), 1);
        QCOMPARE(RecentMenu(*w.form).paths.size(), 10);
        // A file that could not be read does not join the list.
        w.Open(dir.filePath("never there.ini"));
        QCOMPARE(w.dialogs.errors.size(), 1);
        QCOMPARE(RecentMenu(*w.form).paths.front(), opened[5]);

        ClearEntry(*w.form)->trigger();
        QVERIFY(RecentMenu(*w.form).paths.isEmpty());
        QVERIFY(!ClearEntry(*w.form)->isEnabled());
        Window again(Window::Settings::Kept);
        QVERIFY(RecentMenu(*again.form).paths.isEmpty());
    }

    // A file that is gone is shown disabled; choosing it offers to take it off the list, and
    // nothing else happens.
    void aFileThatIsGoneIsOfferedForRemoval() {
        Window w;
        const QString kept = dir.filePath("kept.ini");
        const QString gone = dir.filePath("gone.ini");
        WriteFile(kept, "");
        WriteFile(gone, "");
        w.Open(gone);
        w.Open(kept);
        QVERIFY(QFile::remove(gone));
        QVERIFY(!RecentFilesMenu::ShowsMissing(RecentEntry(*w.form, kept)));
        QAction* entry = RecentEntry(*w.form, gone);
        QVERIFY(RecentFilesMenu::ShowsMissing(entry));
        QVERIFY(entry->isEnabled());
        w.form->SelectTreeNode(w.NodeAt(0));
        w.form->AddGroupButton->click();  // unsaved work: nothing asks about it

        w.dialogs.forgetRecentAnswers.enqueue(false);
        entry->trigger();
        QCOMPARE(w.dialogs.forgetRecentQuestions, QStringList{gone});
        QCOMPARE(RecentMenu(*w.form).paths, (QStringList{kept, gone}));
        w.dialogs.forgetRecentAnswers.enqueue(true);
        RecentEntry(*w.form, gone)->trigger();
        QCOMPARE(RecentMenu(*w.form).paths, QStringList{kept});
        QCOMPARE(w.dialogs.saveChangesQuestions, 0);
        QCOMPARE(w.form->CurrentFileName(), QDir::toNativeSeparators(kept));
        QVERIFY(w.form->IsModified());
        QVERIFY(w.dialogs.errors.isEmpty());
    }

    // A settings file that cannot be read or written changes nothing but the memory: the
    // window opens at its default place, the list lives on in the window, and no box shows.
    void aSettingsFileOutOfReachKeepsTheListInMemory_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("cannot be written") << "unwritable";
        QTest::newRow("cannot be read") << "unreadable";
    }
    void aSettingsFileOutOfReachKeepsTheListInMemory() {
        QFETCH(QString, kind);
        const QRect firstRun = Window().form->geometry();
        const QString root = dir.filePath(kind);
        SettingsAt settings(root);
        if (kind == "unwritable") {
            WriteFile(root, "a file where the folder would be");
        } else {
            // The settings file is a folder.
            QVERIFY(QDir().mkpath(OpenProgramSettings()->fileName()));
        }
        const QString first = dir.filePath("one.ini");
        const QString second = dir.filePath("two.ini");
        WriteFile(first, "");
        WriteFile(second, "");
        Window w;
        QCOMPARE(w.form->geometry(), firstRun);
        w.Open(first);
        w.Open(second);
        QCOMPARE(RecentMenu(*w.form).paths, (QStringList{second, first}));
        w.form->move(w.form->pos() + QPoint(5, 5));
        w.form->close();
        QVERIFY(w.dialogs.errors.isEmpty());
        Window again(Window::Settings::Kept);
        QCOMPARE(again.form->geometry(), firstRun);
        QVERIFY(RecentMenu(*again.form).paths.isEmpty());
    }

private:
    QTemporaryDir dir;
};

QTEST_MAIN(WindowSettingsTest)
#include "window_settings_test.moc"
