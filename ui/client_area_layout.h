#pragma once

#include <QObject>
#include <QSize>

class QWidget;

namespace gw {

struct MainFormControls;

// How the controls of the window's client area follow its size. At the default size every
// control stands exactly where the fixed layout places it. Room beyond it goes to the document
// pages (PageControl1, and with it the tree and the preview, in width and height) and to the
// message area (GroupBox4 and MessageMemo, in height); the item panel and the catalogue
// (PageControl2) keep their size, beside the tree and at the top. Below the default size the
// document pages give up room down to a usable minimum (PageControl2 still seen whole), and the
// right-hand column (RightPanel: PageControl2 above GroupBox4) scrolls to the message area when
// it is taller than the client area.
class ClientAreaLayout : public QObject {
    Q_OBJECT
public:
    // The client area of the fixed layout: the controls reach 753 x 481 of it.
    static constexpr QSize kDefaultSize{760, 483};

    // Places the controls now and whenever client is resized; client gets the minimum size.
    ClientAreaLayout(QWidget& client, MainFormControls& controls);

    // The smallest client area in which every control can still be used.
    QSize MinimumSize() const;
    void Arrange();
    // Scrolls the right-hand column so that control, one of its own, is seen whole.
    void ShowWhole(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int ScrollBarWidth() const;

    QWidget& client_;
    MainFormControls& c_;
};

}  // namespace gw
