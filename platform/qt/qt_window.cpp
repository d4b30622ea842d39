// The main window: menu and accelerators, the board area with its children,
// the lists and the log, painting, the drag cursor and the letter keys.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFontDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "platform/qt/qt_internal.h"

namespace {

class BoardArea;
class MainFrame;
class ChatEdit;

// The widget pointers are QPointers, so each reads as null once Qt deletes its widget. The
// handlers and accelerators are copied from the spec by CreateMainWindow and reset by
// DestroyMainWindow.
struct WindowState {
    QPointer<MainFrame> top;
    QPointer<BoardArea> board;
    QPointer<QTreeWidget> clocks;
    QPointer<QTreeWidget> moves;
    QPointer<QTextEdit> log;
    QPointer<ChatEdit> chat;
    QPointer<QPushButton> talk;
    MainWindowHandlers handlers{};
    std::vector<Accelerator> accelerators;
    std::string logText;           // everything appended, exactly as given
    Rgb background = MakeRgb(160, 160, 160);
    Rgb foreground = 0;
};
// There is one window state. The public functions reach it through OnUi on the UI thread.
WindowState w;

// Only BoardArea::paintEvent and PaintInto set this. The Paint* functions draw through it and
// return at once while it is null, so they work only from inside onPaint.
QPainter* painter = nullptr;       // valid while onPaint runs
// Guards against nesting: while onPaint runs, a paint event, RepaintMainWindow or an offscreen
// render returns at once instead of opening a second painter.
bool painting = false;
// While these are not -1, GetClientSize reports them, so onPaint lays out the board for the image
// and not for the window.
int overrideWidth = -1, overrideHeight = -1;   // client size while rendering an image

QFont piecesFont;
// PrepareFont sets this on its first call. After that, a font set by SetPiecesFontHeight or
// ChoosePiecesFont is no longer replaced by the default.
bool piecesFontReady = false;

// Atomic because IsLetterKeyDown reads it without going to the UI thread; index 0 is A. KeyWatcher
// writes it, and MainFrame clears it when the window turns inactive.
std::array<std::atomic<bool>, 26> letterDown{};

// BuildMenu fills this. An entry is never erased, but its QPointer turns null once the action is
// deleted, and the lookups below then do nothing.
std::map<int, QPointer<QAction>> menuActions;   // by command id

// Menu actions, accelerators, the Talk button and Enter in the chat line all end here. With no
// onCommand handler the command is dropped.
void HandleCommand(int id) {
    if (w.handlers.onCommand) w.handlers.onCommand(id);
}

// ------------------------------------------------------------------ widgets

class BoardArea : public QWidget {
public:
    // Auto-fill paints the palette's Window colour before each paint event, and ApplyColors sets
    // that colour to the background, so onPaint starts on the background colour.
    explicit BoardArea(QWidget* parent) : QWidget(parent) { setAutoFillBackground(true); }

protected:
    // Opens a painter on the board only for the time onPaint runs, and publishes it for the Paint*
    // functions. The painting flag skips a paint event that arrives during onPaint or PaintInto.
    void paintEvent(QPaintEvent*) override {
        if (painting || !w.handlers.onPaint) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        painter = &p;
        painting = true;
        w.handlers.onPaint();
        painting = false;
        painter = nullptr;
    }
    void resizeEvent(QResizeEvent*) override {
        if (w.handlers.onResize) w.handlers.onResize(width(), height());
    }
    void mousePressEvent(QMouseEvent* e) override { Mouse(e, 1); }
    // A double click arrives in place of the second press, so it is reported as a press; each
    // press then still has its release.
    void mouseDoubleClickEvent(QMouseEvent* e) override { Mouse(e, 1); }
    void mouseReleaseEvent(QMouseEvent* e) override { Mouse(e, 0); }

private:
    // Maps Qt buttons to MOUSE_* values and drops any other button, its release too. Coordinates
    // are in board pixels, so they match the size from GetClientSize.
    static void Mouse(QMouseEvent* e, int pressed) {
        int button = 0;
        switch (e->button()) {
        case Qt::LeftButton: button = MOUSE_LEFT; break;
        case Qt::RightButton: button = MOUSE_RIGHT; break;
        case Qt::MiddleButton: button = MOUSE_MIDDLE; break;
        default: return;
        }
        const QPoint pt = e->position().toPoint();
        if (w.handlers.onMouse) w.handlers.onMouse(button, pressed, pt.x(), pt.y());
    }
};

class MainFrame : public QMainWindow {
protected:
    void closeEvent(QCloseEvent* e) override {
        // The application decides; it destroys the window itself.
        e->ignore();
        // With no onClose handler the window is destroyed at once. DestroyMainWindow's deleteLater
        // makes this allowed from inside the window's own event handler.
        if (w.handlers.onClose)
            w.handlers.onClose();
        else
            DestroyMainWindow();
    }
    void changeEvent(QEvent* e) override {
        // The base class runs first, so Qt's own activation handling is kept.
        QMainWindow::changeEvent(e);
        if (e->type() == QEvent::ActivationChange) {
            if (isActiveWindow()) {
                if (w.handlers.onActivate) w.handlers.onActivate();
            } else {
                // key releases may go elsewhere while inactive
                for (auto& k : letterDown) k = false;
            }
        }
    }
};

class ChatEdit : public QLineEdit {
public:
    explicit ChatEdit(QWidget* parent) : QLineEdit(parent) {}

protected:
    void keyPressEvent(QKeyEvent* e) override {
        // Both the main Return key and the keypad Enter count.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            // Posted like a command message; the line break never enters the line.
            PostToUiThread([] { HandleCommand(CHILD_TALK); });
            e->accept();
            return;
        }
        QLineEdit::keyPressEvent(e);
    }
};

// Letter keys held down, and the Ctrl accelerators ahead of every child
// (a line edit would otherwise take Ctrl+D for itself).
class KeyWatcher : public QObject {
protected:
    // Installed on the whole application, so it sees every key event before the target widget
    // does. Letter state is tracked for every window, and auto-repeats are ignored so that a held
    // key stays down.
    bool eventFilter(QObject* target, QEvent* e) override {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        const int key = ke->key();
        const bool press = e->type() == QEvent::KeyPress;
        if (key >= Qt::Key_A && key <= Qt::Key_Z && !ke->isAutoRepeat()) letterDown[key - Qt::Key_A] = press;
        // Only presses that reach a widget inside the main window can fire accelerators. Dialogs
        // and other windows keep their Ctrl keys.
        if (!press || !w.top || !target->isWidgetType()) return false;
        if (static_cast<QWidget*>(target)->window() != w.top) return false;
        const Qt::KeyboardModifiers mods = ke->modifiers();
        // Ctrl must be held; Shift may be held too, but Alt or Meta stop the match.
        if (!(mods & Qt::ControlModifier) || (mods & (Qt::AltModifier | Qt::MetaModifier))) return false;
        for (const Accelerator& a : w.accelerators) {
            const int want = std::toupper(static_cast<unsigned char>(a.key));
            // Letter key codes run in order from Qt::Key_A, so an accelerator key of 'd' becomes
            // 'D' and matches Qt::Key_A + 3, which is Qt::Key_D.
            if (key == Qt::Key_A + (want - 'A')) {
                if (!ke->isAutoRepeat()) {
                    const int id = a.id;
                    PostToUiThread([id] { HandleCommand(id); });
                }
                // The key is used up even when auto-repeated, so a held Ctrl+letter never reaches
                // the line edit but fires its command only once.
                return true;
            }
        }
        return false;
    }
};

// The lists' columns: "#", "White", "Black".
constexpr int COLUMN_WIDTHS[3] = {25, 100, 100};

// The columns keep their widths where they fit; in a narrower list they
// shrink in proportion, so that no horizontal scroll bar covers the clock row
// and the "Black" column is not cut.
void FitColumns(QTreeWidget* list) {
    // Example: a viewport 150 wide against a total of 225 gives 25*150/225 = 16 and 100*150/225 =
    // 66, and "Black" takes the remaining 68, so the three add up to exactly 150 despite integer
    // division.
    const int room = std::max(0, list->viewport()->width());
    const int total = COLUMN_WIDTHS[0] + COLUMN_WIDTHS[1] + COLUMN_WIDTHS[2];
    int widths[3] = {COLUMN_WIDTHS[0], COLUMN_WIDTHS[1], COLUMN_WIDTHS[2]};
    if (room < total) {
        widths[0] = COLUMN_WIDTHS[0] * room / total;
        widths[1] = COLUMN_WIDTHS[1] * room / total;
        widths[2] = room - widths[0] - widths[1];
    }
    // Sets a width only when it changes, so an unchanged fit does not touch the header again.
    for (int c = 0; c < 3; ++c)
        if (list->columnWidth(c) != widths[c]) list->setColumnWidth(c, widths[c]);
}

// Cells with one pixel of room each side of the text instead of the style's
// wider margins: a move number of two digits stays whole in a narrowed "#".
class CompactCells : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The style draws the cell with its text removed, so only the background and selection come
    // from the style. The text is then drawn centred, with one pixel of room each side, and elided
    // on the right if it still does not fit.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        const QWidget* view = opt.widget;
        QStyle* style = view ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, view);   // background and selection only
        const QRect room = opt.rect.adjusted(1, 0, -1, 0);
        const bool selected = opt.state & QStyle::State_Selected;
        // The colour group follows the window's active state, so the Text colour that ApplyColors
        // sets for both groups is used either way.
        const QPalette::ColorGroup group = opt.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(room, Qt::AlignCenter, opt.fontMetrics.elidedText(text, Qt::ElideRight, room.width()));
        painter->restore();
    }
};

// Fits the columns again whenever the list's inner width changes (a new
// layout, or the vertical scroll bar coming or going).
class ColumnFitter : public QObject {
public:
    // Parented to the list, so it is deleted with it. It watches the viewport, because a vertical
    // scroll bar narrows the viewport without resizing the list.
    explicit ColumnFitter(QTreeWidget* list) : QObject(list), list_(list) { list->viewport()->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize) FitColumns(list_);
        // Returns false so the viewport still handles its own resize.
        return false;
    }

private:
    QTreeWidget* list_;
};

QTreeWidget* MakeList(QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setColumnCount(3);
    list->setHeaderLabels({QStringLiteral("#"), QStringLiteral("White"), QStringLiteral("Black")});
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setSortingEnabled(false);
    list->setUniformRowHeights(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Not a tab stop: when the chat line is disabled the focus must not land
    // here and mark a cell of the clocks.
    list->setFocusPolicy(Qt::ClickFocus);
    list->header()->setSectionsClickable(false);
    list->header()->setSortIndicatorShown(false);
    list->header()->setStretchLastSection(false);
    list->header()->setDefaultAlignment(Qt::AlignCenter);
    list->header()->setMinimumSectionSize(8);   // the style's minimum would widen "#"
    for (int c = 0; c < 3; ++c) list->setColumnWidth(c, COLUMN_WIDTHS[c]);
    // The list owns the fitter through its parent, and from now on the columns are fitted on every
    // viewport resize.
    new ColumnFitter(list);
    list->setItemDelegate(new CompactCells(list));
    return list;
}

// The item has no parent; whoever calls this owns it until it is inserted into a list.
QTreeWidgetItem* MakeRow(const QString& first) {
    auto* item = new QTreeWidgetItem();
    for (int c = 0; c < 3; ++c) item->setTextAlignment(c, Qt::AlignCenter);
    item->setText(0, first);
    return item;
}

// Maps CHILD_* ids to widgets. An unknown id, or one whose widget is gone, gives null, and the
// callers then do nothing. CHILD_TALK is also the command that Enter and the Talk button send.
QWidget* Child(int id) {
    switch (id) {
    case CHILD_TALK: return w.talk;
    case CHILD_CHAT: return w.chat;
    case CHILD_LOG: return w.log;
    case CHILD_CLOCKS: return w.clocks;
    case CHILD_MOVES: return w.moves;
    default: return nullptr;
    }
}

// Applies w.background and w.foreground to each child that exists. The log gets only the
// background, because LogAppendText gives each piece of text its own colour.
void ApplyColors() {
    const QColor bg = kq::ToQColor(w.background);
    const QColor fg = kq::ToQColor(w.foreground);
    if (w.board) {
        QPalette p = w.board->palette();
        p.setColor(QPalette::Window, bg);
        w.board->setPalette(p);
    }
    for (QTreeWidget* list : {w.clocks.data(), w.moves.data()}) {
        if (!list) continue;
        QPalette p = list->palette();
        p.setColor(QPalette::Base, bg);
        p.setColor(QPalette::AlternateBase, bg);
        // Both the Active and Inactive groups get the foreground, so the text keeps its colour
        // when the window loses focus.
        p.setColor(QPalette::Active, QPalette::Text, fg);
        p.setColor(QPalette::Inactive, QPalette::Text, fg);
        list->setPalette(p);
    }
    if (w.log) {
        QPalette p = w.log->palette();
        p.setColor(QPalette::Base, bg);
        w.log->setPalette(p);
    }
    if (w.chat) {
        QPalette p = w.chat->palette();
        p.setColor(QPalette::Base, bg);
        p.setColor(QPalette::Active, QPalette::Text, fg);
        p.setColor(QPalette::Inactive, QPalette::Text, fg);
        w.chat->setPalette(p);
    }
}

// Reads a flat list whose depth gives nesting. Depth 0 opens a menu on the bar, depth 1 adds to
// it, and depth 2 or more adds to the submenu opened last. For example, File(0), Recent(1, id 0),
// a(2) and Quit(1) put "a" inside Recent and Quit back in File.
void BuildMenu(QMenuBar* bar, const MenuItem* items, int count) {
    QMenu* popup = nullptr;
    QMenu* sub = nullptr;
    for (int i = 0; i < count; ++i) {
        const MenuItem& item = items[i];
        const QString text = kq::FromText(item.text);
        if (item.depth == 0) {
            popup = bar->addMenu(text);
            sub = nullptr;
            continue;
        }
        QMenu* into = item.depth >= 2 ? sub : popup;
        // An item before any depth-0 menu, or a deep item with no open submenu, is skipped.
        if (!into) continue;
        // A depth-1 item closes the open submenu; if its id is 0 it opens a new one just below.
        if (item.depth == 1) sub = nullptr;
        if (item.id == -1) {
            into->addSeparator();
        } else if (item.id == 0) {
            sub = into->addMenu(text);
        } else {
            const int id = item.id;
            QAction* action = into->addAction(text);
            QObject::connect(action, &QAction::triggered, action, [id] { HandleCommand(id); });
            // If an id repeats, the map keeps the later action, but both actions still send the
            // command.
            menuActions[id] = action;
        }
    }
}

// The default is a 48-pixel "Devez"; if that family is not installed, Qt's font matching picks a
// substitute.
void PrepareFont() {
    if (piecesFontReady) return;
    piecesFont = QFont(QStringLiteral("Devez"));
    piecesFont.setPixelSize(48);
    piecesFont.setWeight(QFont::Normal);
    piecesFontReady = true;
}

// The glyph's outline as drawn: its line box centred in the rectangle.
QPainterPath GlyphPath(const QRectF& rect, char ch) {
    const QFont font = kq::PiecesFont();
    const QFontMetricsF fm(font);
    const QString text(QChar::fromLatin1(ch));
    const qreal gw = fm.horizontalAdvance(text);
    const qreal gh = fm.ascent() + fm.descent();
    const qreal x = rect.left() + (rect.width() - gw) / 2;
    const qreal baseline = rect.top() + (rect.height() - gh) / 2 + fm.ascent();
    QPainterPath path;
    // Winding fill keeps overlapping contours of one glyph filled instead of leaving them as
    // holes.
    path.setFillRule(Qt::WindingFill);
    path.addText(QPointF(x, baseline), font, text);
    return path;
}

void DrawGlyphPath(QPainter& p, const QRectF& rect, char ch, const QColor& fill, const QColor& outline) {
    const QPainterPath path = GlyphPath(rect, ch);
    // The outline width grows with the font: 24 pixels gives 1.0, 60 gives 1.25, and 96 or more
    // stays at 1.5.
    const qreal pen = std::clamp(kq::PiecesFont().pixelSize() / 48.0, 1.0, 1.5);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // Fills first, so the outline is stroked over the fill's edge.
    p.fillPath(path, fill);
    p.strokePath(path, QPen(outline, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.restore();
}

// Filling and stroking a glyph's curves is most of a board paint: each glyph
// is drawn once per font, size and colours into an image and copied from there.
using GlyphKey = std::tuple<QString, char, int, int, QRgb, QRgb>;
// Bounded by clearing the whole cache once it holds 256 images.
std::map<GlyphKey, QImage> glyphCache;

void DrawGlyph(QPainter& p, const QRectF& rect, char ch, const QColor& fill, const QColor& outline) {
    const QRect whole = rect.toRect();
    // A rect that is not whole pixels or is empty, or a painter that scales or rotates, gets the
    // glyph drawn as a path, because a cached image would not line up with it.
    if (QRectF(whole) != rect || whole.isEmpty() || p.transform().type() > QTransform::TxTranslate) {
        DrawGlyphPath(p, rect, ch, fill, outline);
        return;
    }
    const GlyphKey key{kq::PiecesFont().key(), ch, whole.width(), whole.height(), fill.rgba(), outline.rgba()};
    auto it = glyphCache.find(key);
    if (it == glyphCache.end()) {
        if (glyphCache.size() >= 256) glyphCache.clear();
        QImage image(whole.size(), QImage::Format_ARGB32_Premultiplied);
        // Starts transparent, so only the glyph's own pixels cover what lies beneath when the
        // image is copied.
        image.fill(Qt::transparent);
        QPainter q(&image);
        DrawGlyphPath(q, QRectF(0, 0, whole.width(), whole.height()), ch, fill, outline);
        // The painter is ended before the image is moved into the cache.
        q.end();
        it = glyphCache.emplace(key, std::move(image)).first;
    }
    p.drawImage(whole.topLeft(), it->second);
}

}  // namespace

namespace kq {

// Null once DestroyMainWindow has run, even though the window is deleted later.
QWidget* TopWindow() { return w.top; }

QWidget* ModalParent(bool ownedByMainWindow) {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return ownedByMainWindow ? w.top.data() : nullptr;
}

// Builds the default font on first use and returns a copy.
QFont PiecesFont() {
    PrepareFont();
    return piecesFont;
}

}  // namespace kq

// ------------------------------------------------------------------ main window

bool CreateMainWindow(const MainWindowSpec& spec) {
    // Returns false when a main window already exists; otherwise builds the whole window on the UI
    // thread and returns true.
    return kq::OnUi([&] {
        kq::EnsureApp();
        if (w.top) return false;
        // The filter is installed once for the life of the process, so it outlives a destroyed
        // window and also serves the next one.
        static KeyWatcher* watcher = nullptr;
        if (!watcher) {
            watcher = new KeyWatcher();
            qApp->installEventFilter(watcher);
        }
        w.handlers = spec.handlers;
        // A negative count counts as none. The accelerators are copied, so the spec's array need
        // not outlive this call.
        w.accelerators.assign(spec.accelerators, spec.accelerators + std::max(0, spec.acceleratorCount));
        // Each new window starts with empty log text.
        w.logText.clear();

        auto* top = new MainFrame();
        top->setWindowTitle(kq::FromText(spec.title));
        if (spec.menu) BuildMenu(top->menuBar(), spec.menu, spec.menuCount);
        auto* board = new BoardArea(top);
        top->setCentralWidget(board);
        w.top = top;
        w.board = board;

        w.clocks = MakeList(board);
        // The clock list always has exactly one row, row 0, which ClockListSetCell and
        // ClockListCell address.
        w.clocks->addTopLevelItem(MakeRow(QStringLiteral(" ")));
        w.moves = MakeList(board);
        w.log = new QTextEdit(board);
        w.log->setReadOnly(true);
        w.log->setFocusPolicy(Qt::ClickFocus);
        w.log->setUndoRedoEnabled(false);
        w.log->setAcceptRichText(false);
        w.log->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        w.log->setLineWrapMode(QTextEdit::WidgetWidth);
        w.chat = new ChatEdit(board);
        w.talk = new QPushButton(QStringLiteral("Talk"), board);
        QObject::connect(w.talk, &QPushButton::clicked, w.talk, [] { HandleCommand(CHILD_TALK); });
        // The Talk button stays hidden until ShowChild or PlaceChild shows it.
        w.talk->hide();
        // Runs after every child exists, so each one gets the colours.
        ApplyColors();

        // onCreate runs with every child in place but before the window gets its size or is shown.
        if (w.handlers.onCreate) w.handlers.onCreate();
        // The timer below uses this starting size of 620 by 480 to tell whether anything has
        // maximised the window since.
        top->setGeometry(0, 0, 620, 480);
        top->showMaximized();
        // Without a window manager nobody maximises the window: fill the
        // screen ourselves once it is clear that nothing else will.
        QTimer::singleShot(400, top, [top] {
            QScreen* screen = top->screen();
            // Only a window still no bigger than its starting size fills the screen, so one that
            // was maximised or enlarged is left as it is.
            if (screen && top->width() <= 620 && top->height() <= 480) top->setGeometry(screen->availableGeometry());
        });
        // Gives the handler the board's size now, whatever resize events may or may not have come
        // before.
        if (w.handlers.onResize && w.board) w.handlers.onResize(w.board->width(), w.board->height());
        return true;
    });
}

bool MainWindowExists() {
    return kq::OnUi([] { return !w.top.isNull(); });
}

void SetMainWindowTitle(const char* title) {
    // The text is converted on the caller's thread, and the lambda captures that QString by
    // reference.
    const QString text = kq::FromText(title);
    kq::OnUi([&] {
        if (w.top) w.top->setWindowTitle(text);
    });
}

std::string MainWindowTitle() {
    return kq::OnUi([] { return w.top ? w.top->windowTitle().toStdString() : std::string(); });
}

void CloseMainWindow() {
    // Unlike the other calls, from another thread this only posts and returns, so the close
    // happens later. On the UI thread it goes through closeEvent and so onClose.
    if (!IsUiThread()) {
        PostToUiThread([] { CloseMainWindow(); });
        return;
    }
    if (w.top) w.top->close();
}

void DestroyMainWindow() {
    kq::OnUi([] {
        if (!w.top) return;
        MainFrame* top = w.top;
        // The handlers are cleared first, so nothing the teardown triggers reaches the
        // application.
        w.handlers = MainWindowHandlers{};
        w.accelerators.clear();
        top->hide();
        // Deletion waits for the event loop, while nulling the pointers below makes every other
        // function see no window at once.
        top->deleteLater();
        w.top = nullptr;
        w.board = nullptr;
        w.clocks = nullptr;
        w.moves = nullptr;
        w.log = nullptr;
        w.chat = nullptr;
        w.talk = nullptr;
    });
}

void GetClientSize(int* width, int* height) {
    kq::OnUi([&] {
        // During PaintInto this reports the image's size, otherwise the board's, and 0 by 0 when
        // there is no window.
        if (overrideWidth >= 0) {
            *width = overrideWidth;
            *height = overrideHeight;
        } else if (w.board) {
            *width = w.board->width();
            *height = w.board->height();
        } else {
            *width = 0;
            *height = 0;
        }
    });
}

void RepaintMainWindow() {
    kq::OnUi([] {
        if (!w.board || painting) return;
        // The board only: the lists, the log and the chat line repaint
        // themselves when their contents change, and painting them here with
        // every move costs more than the board.
        QRegion region(w.board->rect());
        for (QWidget* child : {static_cast<QWidget*>(w.clocks), static_cast<QWidget*>(w.moves),
                               static_cast<QWidget*>(w.log), static_cast<QWidget*>(w.chat)})
            if (child && child->isVisible()) region -= child->geometry();
        // Repaints at once rather than scheduling, unlike InvalidateMainWindow. The painting check
        // above stops this from nesting inside onPaint.
        w.board->repaint(region);
    });
}

void InvalidateMainWindow() {
    kq::OnUi([] {
        // update only schedules a paint, and Qt merges several requests into one paint event.
        if (w.board) w.board->update();
    });
}

void PlaceChild(int id, int x, int y, int width, int height) {
    kq::OnUi([&] {
        if (QWidget* c = Child(id)) {
            // Negative sizes become 0. The child is also shown and raised above its siblings, so
            // placing it is enough to make it appear.
            c->setGeometry(x, y, std::max(0, width), std::max(0, height));
            c->show();
            c->raise();
        }
    });
}

void ShowChild(int id, bool visible) {
    kq::OnUi([&] {
        if (QWidget* c = Child(id)) c->setVisible(visible);
    });
}

void SetChildColors(Rgb background, Rgb foreground) {
    kq::OnUi([&] {
        w.background = background;
        w.foreground = foreground;
        ApplyColors();
    });
}

void EnableChatLine(bool enabled) {
    kq::OnUi([&] {
        if (w.chat) w.chat->setEnabled(enabled);
    });
}

bool ChatLineEnabled() {
    return kq::OnUi([] { return w.chat ? w.chat->isEnabled() : false; });
}

void GetChatLineText(char* buffer, size_t size) {
    // CopyText truncates to the buffer; with no chat line an empty string is copied.
    kq::OnUi([&] { kq::CopyText(w.chat ? w.chat->text() : QString(), buffer, size); });
}

void SetChatLineText(const char* text) {
    const QString t = kq::FromText(text);
    kq::OnUi([&] {
        if (w.chat) w.chat->setText(t);
    });
}

void FocusChatLine() {
    kq::OnUi([] {
        if (w.chat) w.chat->setFocus(Qt::OtherFocusReason);
    });
}

// ------------------------------------------------------------------ lists and log

int MoveListRowCount() {
    return kq::OnUi([] { return w.moves ? w.moves->topLevelItemCount() : 0; });
}

void MoveListInsertRow(int row, const char* firstColumn) {
    const QString first = kq::FromText(firstColumn);
    kq::OnUi([&] {
        if (!w.moves) return;
        const int count = w.moves->topLevelItemCount();
        // A row out of range appends: with 3 rows, both -1 and 7 insert at 3.
        w.moves->insertTopLevelItem(row < 0 || row > count ? count : row, MakeRow(first));
    });
}

void MoveListSetCell(int row, int column, const char* text) {
    const QString t = kq::FromText(text);
    kq::OnUi([&] {
        if (!w.moves || column < 0 || column > 2) return;
        // A row out of range gives no item, and nothing changes.
        if (QTreeWidgetItem* item = w.moves->topLevelItem(row)) item->setText(column, t);
    });
}

std::string MoveListCell(int row, int column) {
    return kq::OnUi([&] {
        if (!w.moves || column < 0 || column > 2) return std::string();
        QTreeWidgetItem* item = w.moves->topLevelItem(row);
        return item ? item->text(column).toStdString() : std::string();
    });
}

void MoveListClear() {
    kq::OnUi([] {
        // Removes every row; the clock list is not touched.
        if (w.moves) w.moves->clear();
    });
}

void MoveListScrollToBottom() {
    kq::OnUi([] {
        if (w.moves) w.moves->scrollToBottom();
    });
}

void ClockListSetCell(int column, const char* text) {
    const QString t = kq::FromText(text);
    kq::OnUi([&] {
        if (!w.clocks || column < 0 || column > 2) return;
        // Always row 0, the only row the clock list has.
        if (QTreeWidgetItem* item = w.clocks->topLevelItem(0)) item->setText(column, t);
    });
}

std::string ClockListCell(int column) {
    return kq::OnUi([&] {
        if (!w.clocks || column < 0 || column > 2) return std::string();
        QTreeWidgetItem* item = w.clocks->topLevelItem(0);
        return item ? item->text(column).toStdString() : std::string();
    });
}

void LogAppendText(const char* text, Rgb color) {
    const std::string raw = text ? text : "";
    kq::OnUi([&] {
        if (!w.log) return;
        // Text is kept only while the log exists, in raw form with its original line endings; the
        // display gets normalised line endings.
        w.logText += raw;
        QTextCursor cursor(w.log->document());
        cursor.movePosition(QTextCursor::End);
        QTextCharFormat format;
        format.setForeground(kq::ToQColor(color));
        // Each call's text gets its own colour, so colours mix within one line.
        cursor.insertText(kq::NormaliseLineEnds(QString::fromUtf8(raw.c_str())), format);
        cursor.movePosition(QTextCursor::End);
        // Moving the view's cursor to the end and making it visible keeps the newest text in view.
        w.log->setTextCursor(cursor);
        w.log->ensureCursorVisible();
    });
}

std::string LogText() {
    return kq::OnUi([] { return w.logText; });
}

// ------------------------------------------------------------------ painting

void PaintFrameRect(int left, int top, int right, int bottom, Rgb color) {
    // Right and bottom are exclusive: for left 10 and right 20, the top edge covers x 10 to 19 and
    // the right edge is at x 19.
    if (!painter || right <= left || bottom <= top) return;
    const QColor c = kq::ToQColor(color);
    painter->fillRect(QRect(left, top, right - left, 1), c);
    painter->fillRect(QRect(left, bottom - 1, right - left, 1), c);
    painter->fillRect(QRect(left, top, 1, bottom - top), c);
    painter->fillRect(QRect(right - 1, top, 1, bottom - top), c);
}

void PaintFillRect(int left, int top, int right, int bottom, Rgb color) {
    if (!painter || right <= left || bottom <= top) return;
    // Right and bottom are exclusive, as for PaintFrameRect.
    painter->fillRect(QRect(left, top, right - left, bottom - top), kq::ToQColor(color));
}

void PaintMeasureGlyph(char ch, int* width, int* height) {
    kq::OnUi([&] {
        kq::EnsureApp();
        // Measures the box the way GlyphPath does, the advance by ascent plus descent, so the
        // measured size and the drawn glyph agree.
        const QFontMetrics fm(kq::PiecesFont());
        *width = fm.horizontalAdvance(QChar::fromLatin1(ch));
        *height = fm.ascent() + fm.descent();
    });
}

void PaintGlyph(int left, int top, int right, int bottom, char ch, Rgb fill, Rgb outline) {
    if (!painter) return;
    // The rect uses exclusive right and bottom, and DrawGlyph centres the glyph in it.
    DrawGlyph(*painter, QRectF(left, top, right - left, bottom - top), ch, kq::ToQColor(fill), kq::ToQColor(outline));
}

void PaintEllipse(int left, int top, int right, int bottom, Rgb fill, Rgb pen) {
    if (!painter || right <= left || bottom <= top) return;
    painter->save();
    painter->setPen(QPen(kq::ToQColor(pen), 1));
    painter->setBrush(kq::ToQColor(fill));
    // right and bottom are exclusive, as for the rectangles
    painter->drawEllipse(QRectF(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1));
    painter->restore();
}

void PaintLine(int x1, int y1, int x2, int y2, Rgb color) {
    if (!painter) return;
    painter->save();
    painter->setPen(QPen(kq::ToQColor(color), 1));
    // The half-pixel shift puts the 1-pixel line on pixel centres, so it covers whole pixels.
    painter->drawLine(QPointF(x1 + 0.5, y1 + 0.5), QPointF(x2 + 0.5, y2 + 0.5));
    painter->restore();
}

void PaintSmallText(int left, int top, int right, int bottom, const char* text, Rgb color, int pixelHeight,
                    int corner) {
    if (!painter || right <= left || bottom <= top || pixelHeight <= 0) return;
    painter->save();
    QFont font = QApplication::font();
    font.setPixelSize(pixelHeight);
    painter->setFont(font);
    painter->setPen(kq::ToQColor(color));
    // TEXT_BOTTOM_RIGHT aligns the text to the bottom right; any other corner value aligns it to
    // the top left.
    const int align = corner == TEXT_BOTTOM_RIGHT ? (Qt::AlignRight | Qt::AlignBottom) : (Qt::AlignLeft | Qt::AlignTop);
    painter->drawText(QRect(left, top, right - left, bottom - top), align, kq::FromText(text));
    painter->restore();
}

void SetMenuItemChecked(int id, bool checked) {
    kq::OnUi([&] {
        auto it = menuActions.find(id);
        if (it == menuActions.end() || !it->second) return;
        // The action becomes checkable on its first use, so a menu item shows a check mark only
        // once one has been set.
        it->second->setCheckable(true);
        it->second->setChecked(checked);
    });
}

bool MenuItemChecked(int id) {
    return kq::OnUi([&] {
        auto it = menuActions.find(id);
        // False for an unknown id, for a deleted action, and for an item never checked.
        return it != menuActions.end() && it->second && it->second->isChecked();
    });
}

void PaintNow() { RepaintMainWindow(); }

namespace {

// Paints the board into the image as the window would at the image's size.
bool PaintInto(QImage& image) {
    // Refuses without a paint handler or while a paint is running. The image is filled first,
    // because unlike the board it has no auto-filled background.
    if (!w.handlers.onPaint || painting) return false;
    image.fill(kq::ToQColor(w.background));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    painter = &p;
    painting = true;
    // GetClientSize reports the image's size while onPaint runs; the overrides are reset straight
    // after.
    overrideWidth = image.width();
    overrideHeight = image.height();
    w.handlers.onPaint();
    overrideWidth = overrideHeight = -1;
    painting = false;
    painter = nullptr;
    return true;
}

}  // namespace

bool PaintBoardOffscreen(int width, int height) {
    return kq::OnUi([&] {
        kq::EnsureApp();
        // The image persists between calls and is reallocated only when the size changes. Nothing
        // outside reads it: the call runs onPaint at that size and reports whether it ran.
        static QImage image;
        if (width <= 0 || height <= 0) return false;
        if (image.width() != width || image.height() != height) image = QImage(width, height, QImage::Format_RGB32);
        return PaintInto(image);
    });
}

bool RenderBoardImage(int width, int height, std::vector<Rgb>& pixels) {
    return kq::OnUi([&] {
        kq::EnsureApp();
        // The checks are repeated before PaintInto, so a refusal returns false and leaves pixels
        // untouched.
        if (!w.handlers.onPaint || width <= 0 || height <= 0 || painting) return false;
        QImage image(width, height, QImage::Format_RGB32);
        PaintInto(image);
        // Multiplied as size_t, so a large width times height is not computed in int. The layout
        // is row by row: with width 4, pixel (1, 2) is at index 9.
        pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int y = 0; y < height; ++y) {
            // Each line of an RGB32 image is an array of QRgb; only red, green and blue are
            // copied.
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < width; ++x)
                pixels[static_cast<size_t>(y) * width + x] = MakeRgb(qRed(line[x]), qGreen(line[x]), qBlue(line[x]));
        }
        return true;
    });
}

// ------------------------------------------------------------------ fonts, cursors, keys

void SetPiecesFontHeight(int pixelHeight) {
    kq::OnUi([&] {
        // PrepareFont marks the font ready, so the default never overwrites the font set below. A
        // new size changes the font's key, so cached glyphs of the old size are not reused.
        PrepareFont();
        // a fresh "Devez" font: one chosen by the user lasts until here
        piecesFont = QFont(QStringLiteral("Devez"));
        piecesFont.setPixelSize(std::max(1, pixelHeight));
        piecesFont.setWeight(QFont::Normal);
    });
}

bool ChoosePiecesFont() {
    return kq::OnUi([] {
        kq::EnsureApp();
        bool ok = false;
        // The dialog takes a modal dialog that is open as its parent, but never the main window.
        // Cancelling leaves the font as it was.
        const QFont chosen = QFontDialog::getFont(&ok, kq::PiecesFont(), kq::ModalParent(false));
        if (!ok) return false;
        piecesFont = chosen;
        if (piecesFont.pixelSize() <= 0) {
            // drawing and measuring work in pixels
            const QFontInfo info(chosen);
            // QFontInfo gives the pixel size that a point-sized font actually resolved to, at
            // least 1.
            piecesFont.setPixelSize(std::max(1, info.pixelSize()));
        }
        return true;
    });
}

bool ChooseListFont() {
    return kq::OnUi([] {
        kq::EnsureApp();
        bool ok = false;
        const QFont start = w.moves ? w.moves->font() : QApplication::font();
        const QFont chosen = QFontDialog::getFont(&ok, start, kq::ModalParent(false));
        if (!ok) return false;
        // The moves list and the clock list always share the chosen font.
        if (w.moves) w.moves->setFont(chosen);
        if (w.clocks) w.clocks->setFont(chosen);
        return true;
    });
}

bool ChooseLogFont() {
    return kq::OnUi([] {
        kq::EnsureApp();
        bool ok = false;
        const QFont start = w.log ? w.log->font() : QApplication::font();
        const QFont chosen = QFontDialog::getFont(&ok, start, kq::ModalParent(false));
        if (!ok) return false;
        if (w.log) w.log->setFont(chosen);
        return true;
    });
}

void SetDragCursor(char glyph) {
    kq::OnUi([&] {
        if (!w.board) return;
        const QFontMetrics fm(kq::PiecesFont());
        // The cursor is square, sized to the larger of the glyph's advance and its line height.
        // Outside 1 to 1024 the plain arrow is used instead.
        const int s = std::max(fm.horizontalAdvance(QChar::fromLatin1(glyph)), fm.ascent() + fm.descent());
        if (s <= 0 || s > 1024) {
            w.board->setCursor(Qt::ArrowCursor);
            return;
        }
        QPixmap pixmap(s, s);
        pixmap.fill(Qt::transparent);
        {
            // The painter is scoped, so it has finished with the pixmap before the pixmap becomes
            // the cursor.
            QPainter p(&pixmap);
            DrawGlyph(p, QRectF(0, 0, s, s), glyph, QColor(255, 255, 0), QColor(32, 32, 32));
        }
        if (pixmap.isNull()) {
            w.board->setCursor(Qt::ArrowCursor);
            return;
        }
        // The hotspot is the centre, so the piece is held by its middle: for s = 48 the hotspot is
        // (24, 24).
        w.board->setCursor(QCursor(pixmap, s / 2, s / 2));
    });
}

void SetArrowCursor() {
    kq::OnUi([] {
        if (w.board) w.board->setCursor(Qt::ArrowCursor);
    });
}

bool IsLetterKeyDown(char upperLetter) {
    // Reads the atomic array directly, with no hop to the UI thread. A lowercase letter works too,
    // and anything that is not a letter gives false.
    const int c = std::toupper(static_cast<unsigned char>(upperLetter));
    if (c < 'A' || c > 'Z') return false;
    return letterDown[c - 'A'];
}
