#pragma once

#include <QApplication>
#include <QFile>
#include <QQueue>
#include <QStringList>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <memory>
#include <string>

#include "document/config_tree.h"
#include "ui/config_tree_model.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "ui/output_tree_view.h"

namespace gw::test {

// Answers every dialog from a queue and records what was asked, so no test ever blocks. An
// empty queue answers "cancel" / "No".
class QueuedDialogs : public Dialogs {
public:
    QQueue<QString> openAnswers;
    QQueue<QString> saveAnswers;
    QQueue<bool> overwriteAnswers;
    QQueue<bool> deleteAnswers;
    QStringList errors;
    QStringList overwriteQuestions;
    QStringList openStartPaths;
    int deleteQuestions = 0;
    bool deleteButtonEnabledWhileAsked = true;
    TMainForm* window = nullptr;

    QString OpenFileName(QWidget*, const QString& startPath) override {
        openStartPaths << startPath;
        return openAnswers.isEmpty() ? QString() : openAnswers.dequeue();
    }
    QString SaveFileName(QWidget*, const QString&) override {
        return saveAnswers.isEmpty() ? QString() : saveAnswers.dequeue();
    }
    bool ConfirmOverwrite(QWidget*, const QString& path) override {
        overwriteQuestions << path;
        return !overwriteAnswers.isEmpty() && overwriteAnswers.dequeue();
    }
    bool ConfirmDelete(QWidget*) override {
        ++deleteQuestions;
        if (window) deleteButtonEnabledWhileAsked = window->DeleteButton->isEnabled();
        return !deleteAnswers.isEmpty() && deleteAnswers.dequeue();
    }
    void ShowError(QWidget*, const QString& message) override { errors << message; }
    // An empty queue answers 不保存, so a test that does not expect the question goes on.
    QQueue<SaveAnswer> saveChangesAnswers;
    int saveChangesQuestions = 0;
    SaveAnswer AskSaveChanges(QWidget*) override {
        ++saveChangesQuestions;
        return saveChangesAnswers.isEmpty() ? SaveAnswer::Discard : saveChangesAnswers.dequeue();
    }
};

// A real window on the offscreen platform with queued dialogs.
struct Window {
    QueuedDialogs dialogs;
    std::unique_ptr<TMainForm> form;

    Window() {
        form = std::make_unique<TMainForm>(dialogs);
        dialogs.window = form.get();
        form->show();
        QApplication::setActiveWindow(form.get());
        (void)QTest::qWaitForWindowExposed(form.get());
    }

    ConfigTreeModel* Model() const {
        return static_cast<ConfigTreeModel*>(form->OutputTree->model());
    }
    QModelIndex IndexOf(const Node* node) const { return Model()->IndexOf(node); }

    // Clicks a node as the user would: makes it visible, then presses and releases on it.
    void Click(const Node* node) {
        QTest::mouseClick(form->OutputTree->viewport(), Qt::LeftButton, {}, PointOn(node));
    }
    void DoubleClick(const Node* node) {
        Click(node);
        QTest::mouseDClick(form->OutputTree->viewport(), Qt::LeftButton, {}, PointOn(node));
    }
    // A point on the node's text, near its start (a long line reaches far past the view).
    QPoint PointOn(const Node* node) {
        const QModelIndex index = IndexOf(node);
        form->OutputTree->scrollTo(index);
        const QRect rect = form->OutputTree->visualRect(index);
        return QPoint(rect.left() + std::min(rect.width() / 2, 12), rect.center().y());
    }
    Node* NodeAt(int i) const { return form->Tree().NodeAt(i); }
    Node* FindNode(std::string_view text) const {
        for (int i = 0; i < form->Tree().NodeCount(); ++i)
            if (form->Tree().NodeAt(i)->Text() == text) return form->Tree().NodeAt(i);
        return nullptr;
    }
    void Open(const QString& path) {
        dialogs.openAnswers.enqueue(path);
        form->MenuOpen->trigger();
    }
};

inline QByteArray ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

inline void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

}  // namespace gw::test
