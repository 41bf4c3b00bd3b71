#pragma once

#include <QObject>
#include <QSize>

class QWidget;

namespace gw {

struct MainFormControls;

// How the controls of the window's client area follow its size. At the default size every
// control stands exactly where the fixed layout places it. Room beyond it goes to the document
// pages (PageControl1, and with it the tree and the preview, in width and height) and to the
// catalogue (PageControl2, whose list ItemsBox grows, the buttons below the picture area staying
// at its foot); the item panel and the message area (GroupBox4) keep their size, beside the
// tree, unless the user moves the splitter between PageControl2 and GroupBox4: the message area
// then keeps the height the user gave it, as far as the column has room. Below the default size the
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
    // The message area's height as the user set it by the splitter; 0 while the user has not.
    int MessagesHeight() const { return messagesHeight_; }
    void SetMessagesHeight(int height);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int ScrollBarWidth() const;

    QWidget& client_;
    MainFormControls& c_;
    int messagesHeight_ = 0;
};

}  // namespace gw
