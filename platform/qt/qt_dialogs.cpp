// Message boxes, dialogs built from templates, and the common dialogs
// (colour, open and save file).
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/qt/qt_internal.h"

namespace {

// When set, ShowMessageBox passes every call to it and shows nothing; an empty function given to
// SetMessageBoxHook turns it off again.
MessageBoxHook boxHook;
// When set, RunDialog hands the built but unshown dialog to it instead of running the dialog's own
// event loop.
DialogHook dialogHook;
// LogBoxToFile runs on whichever thread called ShowMessageBox, before any hand-off to the UI
// thread, so appends from several threads are serialised here.
std::mutex boxLogMutex;

// Test hook for runs of the real program: boxes go to a file instead of the screen.
bool LogBoxToFile(const MessageBoxCall& call) {
    // An unset or empty variable means no file logging, and the caller goes on to a real box.
    const char* path = getenv("KCHESS_BOX_LOG");
    if (!path || !*path) return false;
    std::string text;
    // Carriage returns and line feeds become the two-character escapes, so each box stays one line
    // of the file; "a\r\nb" is written as a\r\nb with literal backslashes.
    for (char c : call.text) {
        if (c == '\r') text += "\\r";
        else if (c == '\n') text += "\\n";
        else text += c;
    }
    std::lock_guard<std::mutex> lock(boxLogMutex);
    // If the file cannot be opened the box still counts as logged: nothing is written and the
    // caller gets the default answer.
    if (FILE* f = fopen(path, "a")) {
        fprintf(f, "%s|%s|%d|%d\n", call.title.c_str(), text.c_str(), call.buttons, call.icon);
        fclose(f);
    }
    return true;
}

}  // namespace

// ------------------------------------------------------------------ message boxes

int ShowMessageBox(const MessageBoxCall& call) {
    // Order matters: the hook wins over the file log, which wins over a real box; both of the
    // first two answer on the calling thread.
    if (boxHook) return boxHook(call);
    // The box is never shown, so the caller's defaultAnswer is returned, for example ANSWER_YES
    // for a yes/no question.
    if (LogBoxToFile(call)) return call.defaultAnswer;
    // The lambda's int result, one of the BoxAnswer values, becomes the return value.
    return kq::OnUi([&] {
        kq::EnsureApp();
        // Unknown icon values fall through to no icon.
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        switch (call.icon) {
        case BOX_ICON_STOP: icon = QMessageBox::Critical; break;
        case BOX_ICON_QUESTION: icon = QMessageBox::Question; break;
        case BOX_ICON_INFO: icon = QMessageBox::Information; break;
        default: break;
        }
        // Only BOX_YES_NO gives Yes and No; any other buttons value gives a single OK.
        const bool yesNo = call.buttons == BOX_YES_NO;
        const QMessageBox::StandardButtons buttons = yesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok;
        // On the heap: the owner may be destroyed while the box is open.
        QPointer<QMessageBox> box = new QMessageBox(icon, kq::FromText(call.title.c_str()),
                                                    kq::NormaliseLineEnds(kq::FromText(call.text.c_str())), buttons,
                                                    kq::ModalParent(call.ownedByMainWindow));
        box->setTextFormat(Qt::PlainText);
        // Yes is the default only when defaultAnswer is ANSWER_YES; any other value, including
        // ANSWER_OK, makes No the default.
        if (yesNo) box->setDefaultButton(call.defaultAnswer == ANSWER_YES ? QMessageBox::Yes : QMessageBox::No);
        else box->setDefaultButton(QMessageBox::Ok);
        const int result = box->exec();
        // The QPointer reads null if the box was deleted along with its parent during exec, and
        // deleting null does nothing.
        delete box.data();
        switch (result) {
        case QMessageBox::Yes: return static_cast<int>(ANSWER_YES);
        case QMessageBox::No: return static_cast<int>(ANSWER_NO);
        case QMessageBox::Ok: return static_cast<int>(ANSWER_OK);
        // Any other result maps to No for a yes/no box and to OK otherwise.
        default: return static_cast<int>(yesNo ? ANSWER_NO : ANSWER_OK);
        }
    });
}

void SetMessageBoxHook(MessageBoxHook hook) { boxHook = std::move(hook); }

// ------------------------------------------------------------------ dialogs

class TemplateDialog;

// Per-dialog state that lives on RunDialog's stack; the pointer given to the procedure and to the
// hook is valid only until RunDialog returns.
struct DialogContext {
    const DialogTemplate* tmpl = nullptr;
    DialogProc proc = nullptr;
    QPointer<TemplateDialog> dialog;
    // Controls are keyed by template id. Ids below zero are not stored, and a repeated id keeps
    // the later control.
    std::map<int, QPointer<QWidget>> controls;
    // Kinds let DialogSend imitate what a click does to a radio or check box.
    std::map<int, int> kinds;
    // The groups are parented to the dialog widget and die with it; only radios with an id appear
    // here.
    std::map<int, QButtonGroup*> groups;   // radio id -> its group
    bool ended = false;
    // The result is 2, a cancel, until DialogEnd records another code.
    int code = 2;
    // True only while exec runs; DialogEnd calls done only then, otherwise it just records the
    // code.
    bool running = false;
};

namespace {

// Hands an event to the procedure; an unhandled cancel ends the dialog with 2.
void Deliver(DialogContext* dlg, int event, int id) {
    // Once the dialog has ended every further event is dropped, so a procedure that calls
    // DialogEnd hears nothing more.
    if (dlg->ended || !dlg->proc) return;
    // Only cancel has a fallback; an unhandled command or help event does nothing.
    if (!dlg->proc(dlg, event, id) && event == DLG_CANCEL) DialogEnd(dlg, 2);
}

// Returns null for an unknown id or for a widget that is already destroyed; every Dialog* accessor
// checks for null.
QWidget* Control(DialogContext* dlg, int id) {
    auto it = dlg->controls.find(id);
    return it == dlg->controls.end() ? nullptr : it->second.data();
}

// Input that stops at the right edge, and optionally digits only.
class EditValidator : public QValidator {
public:
    // Parented to the edit, so it is deleted with it.
    EditValidator(QLineEdit* edit, bool digitsOnly, bool fitWidth)
        : QValidator(edit), edit_(edit), digitsOnly_(digitsOnly), fitWidth_(fitWidth) {}
    // Returning Invalid rejects the edit that produced input; no partial state is ever returned.
    State validate(QString& input, int&) const override {
        if (digitsOnly_)
            for (QChar c : input)
                if (!c.isDigit()) return Invalid;
        if (fitWidth_) {
            const QFontMetrics fm(edit_->font());
            // For example, a 110-pixel-wide edit leaves 100 pixels for text. A width of 10 or
            // less, before layout, skips the width check.
            const int room = edit_->width() - 10;   // frame and text margins
            if (room > 0 && fm.horizontalAdvance(input) > room) return Invalid;
        }
        return Acceptable;
    }

private:
    QLineEdit* edit_;
    bool digitsOnly_;
    bool fitWidth_;
};

}  // namespace

// A QDialog that turns Enter, F1, Escape and the close box into DialogEvents and never closes on
// its own; it closes only through DialogEnd.
class TemplateDialog : public QDialog {
public:
    TemplateDialog(DialogContext* dlg, QWidget* parent) : QDialog(parent), dlg_(dlg) {}

    // QDialog::reject is not called, so the dialog stays open unless the procedure ends it or
    // leaves the cancel unhandled.
    void reject() override {
        // Escape and the close box
        Deliver(dlg_, DLG_CANCEL, 2);
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            // Enter means OK (id 1) unless the focus is on a push button that has a template id.
            int id = 1;
            // a push button with the focus is the one that Enter presses
            if (auto* b = qobject_cast<QPushButton*>(focusWidget())) {
                // A button without an id is not in the map, so Enter on it still sends id 1.
                for (auto& [cid, widget] : dlg_->controls)
                    if (widget == b) id = cid;
            }
            // The base handler is skipped, so Qt does not press a default button as well, and
            // Enter gives exactly one command.
            e->accept();
            Deliver(dlg_, DLG_COMMAND, id);
            return;
        }
        case Qt::Key_F1:
            e->accept();
            Deliver(dlg_, DLG_HELP, 0);
            return;
        default:
            // Escape reaches the base handler, which calls the reject override above.
            QDialog::keyPressEvent(e);
        }
    }

private:
    DialogContext* dlg_;
};

namespace {

void BuildDialog(DialogContext* dlg, QWidget* parent) {
    const DialogTemplate& t = *dlg->tmpl;
    auto* d = new TemplateDialog(dlg, parent);
    dlg->dialog = d;
    d->setWindowTitle(kq::FromText(t.title));
    d->setModal(true);
    d->setSizeGripEnabled(false);

    // The template's face is a Windows one; the system's UI font at its size stands in.
    QFont font = QApplication::font();
    if (t.fontPoints > 0) font.setPointSize(t.fontPoints);
    d->setFont(font);
    const QFontMetrics fm(font);
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // baseX is the average letter width and baseY the line height. With an alphabet width of 312
    // pixels, baseX is 6.0 and px(40) is 60; with a height of 16, py(24) is 48.
    const double baseX = std::max(1.0, fm.horizontalAdvance(alphabet) / 52.0);
    const double baseY = std::max(1, fm.height());
    auto px = [&](int du) { return static_cast<int>(du * baseX / 4.0 + 0.5); };
    auto py = [&](int du) { return static_cast<int>(du * baseY / 8.0 + 0.5); };

    // Carried across iterations so that consecutive radios share one group.
    QButtonGroup* group = nullptr;
    int previousKind = -1;
    for (int i = 0; i < t.controlCount; ++i) {
        const DialogControl& c = t.controls[i];
        const QString text = kq::FromText(c.text);
        const QRect rect(px(c.x), py(c.y), px(c.w), py(c.h));
        QWidget* widget = nullptr;
        switch (c.kind) {
        case CTL_GROUP: {
            auto* box = new QGroupBox(text, d);
            widget = box;
            break;
        }
        case CTL_LABEL: {
            auto* label = new QLabel(text, d);
            label->setWordWrap(true);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            widget = label;
            break;
        }
        case CTL_RADIO: {
            auto* radio = new QRadioButton(text, d);
            // Exclusivity comes from the QButtonGroup instead, so separate runs under the same
            // parent form separate groups.
            radio->setAutoExclusive(false);
            // a group is a run of radio buttons; a flagged one starts a new run
            if (!group || previousKind != CTL_RADIO || (c.flags & CF_GROUP_START)) {
                group = new QButtonGroup(d);
                group->setExclusive(true);
            }
            group->addButton(radio);
            if (c.id >= 0) dlg->groups[c.id] = group;
            const int id = c.id;
            // Clicked fires on user clicks, not on setChecked, so DialogSetChecked does not notify
            // the procedure.
            QObject::connect(radio, &QRadioButton::clicked, d, [dlg, id] { Deliver(dlg, DLG_COMMAND, id); });
            widget = radio;
            break;
        }
        case CTL_CHECK: {
            auto* check = new QCheckBox(text, d);
            const int id = c.id;
            QObject::connect(check, &QCheckBox::clicked, d, [dlg, id] { Deliver(dlg, DLG_COMMAND, id); });
            widget = check;
            break;
        }
        case CTL_EDIT: {
            auto* edit = new QLineEdit(text, d);
            // A validator is added only when at least one of the two flags is set.
            if (c.flags & (CF_DIGITS_ONLY | CF_NO_HSCROLL))
                edit->setValidator(new EditValidator(edit, c.flags & CF_DIGITS_ONLY, c.flags & CF_NO_HSCROLL));
            widget = edit;
            break;
        }
        case CTL_LIST: {
            auto* list = new QListWidget(d);
            list->setSelectionMode(QAbstractItemView::SingleSelection);
            widget = list;
            break;
        }
        case CTL_BUTTON: {
            auto* button = new QPushButton(text, d);
            // With autoDefault off, a focused button does not take over Enter; keyPressEvent
            // decides the id instead.
            button->setAutoDefault(false);
            button->setDefault(c.flags & CF_DEFAULT);
            const int id = c.id;
            QObject::connect(button, &QPushButton::clicked, d, [dlg, id] { Deliver(dlg, DLG_COMMAND, id); });
            widget = button;
            break;
        }
        default:
            break;
        }
        // Updated even for unknown kinds, so any non-radio entry ends a radio run.
        previousKind = c.kind;
        if (!widget) continue;
        widget->setGeometry(rect);
        // Frames and static text take no keyboard focus.
        if (c.kind == CTL_GROUP || c.kind == CTL_LABEL) widget->setFocusPolicy(Qt::NoFocus);
        if (c.id >= 0) {
            dlg->controls[c.id] = widget;
            dlg->kinds[c.id] = c.kind;
        }
    }
    // The dialog size, like each control's, is in dialog units converted by the same metrics.
    d->setFixedSize(px(t.width), py(t.height));
}

}  // namespace

int RunDialog(const DialogTemplate& tmpl, DialogProc proc, bool ownedByMainWindow) {
    return kq::OnUi([&] {
        kq::EnsureApp();
        DialogContext dlg;
        dlg.tmpl = &tmpl;
        dlg.proc = proc;
        BuildDialog(&dlg, kq::ModalParent(ownedByMainWindow));
        // The procedure may call DialogEnd during init; exec is then skipped and that code is
        // returned.
        if (proc) proc(&dlg, DLG_INIT, 0);
        // On the hook path running stays false, so DialogEnd only records the code.
        if (dialogHook) {
            dialogHook(tmpl, &dlg);
        } else if (!dlg.ended && dlg.dialog) {
            dlg.running = true;
            dlg.dialog->exec();
            dlg.running = false;
        }
        // The controls and button groups are children of the dialog and are deleted with it. The
        // QPointer is null if the dialog is already gone.
        delete dlg.dialog.data();
        return dlg.ended ? dlg.code : 2;
    });
}

void SetDialogHook(DialogHook hook) { dialogHook = std::move(hook); }

void DialogSend(DialogContext* dlg, int event, int id) {
    if (!dlg || dlg->ended) return;
    if (event == DLG_COMMAND) {
        // what the click itself would do before the procedure hears of it
        auto kind = dlg->kinds.find(id);
        if (kind != dlg->kinds.end()) {
            // A radio becomes checked, and its exclusive group clears the others; a check box
            // toggles. Push buttons just deliver the command.
            if (kind->second == CTL_RADIO) DialogSetChecked(dlg, id, true);
            if (kind->second == CTL_CHECK) DialogSetChecked(dlg, id, !DialogIsChecked(dlg, id));
        }
    }
    Deliver(dlg, event, id);
}

bool DialogEnded(DialogContext* dlg) { return dlg && dlg->ended; }

void DialogEnd(DialogContext* dlg, int code) {
    // The first call wins; later codes are ignored.
    if (!dlg || dlg->ended) return;
    dlg->ended = true;
    dlg->code = code;
    // done makes exec return; RunDialog then reads dlg->code, not exec's result.
    if (dlg->running && dlg->dialog) dlg->dialog->done(code);
}

void DialogSetTitle(DialogContext* dlg, const char* title) {
    if (dlg && dlg->dialog) dlg->dialog->setWindowTitle(kq::FromText(title));
}

void DialogSetChecked(DialogContext* dlg, int id, bool checked) {
    auto* button = qobject_cast<QAbstractButton*>(Control(dlg, id));
    if (!button) return;
    auto g = dlg->groups.find(id);
    if (g != dlg->groups.end() && !checked) {
        // an exclusive group refuses to clear its checked button
        g->second->setExclusive(false);
        button->setChecked(false);
        g->second->setExclusive(true);
        return;
    }
    button->setChecked(checked);
}

bool DialogIsChecked(DialogContext* dlg, int id) {
    auto* button = qobject_cast<QAbstractButton*>(Control(dlg, id));
    return button && button->isChecked();
}

void DialogEnable(DialogContext* dlg, int id, bool enabled) {
    if (QWidget* c = Control(dlg, id)) c->setEnabled(enabled);
}

bool DialogIsEnabled(DialogContext* dlg, int id) {
    QWidget* c = Control(dlg, id);
    return c && c->isEnabled();
}

void DialogFocus(DialogContext* dlg, int id) {
    if (QWidget* c = Control(dlg, id)) c->setFocus(Qt::OtherFocusReason);
}

void DialogGetText(DialogContext* dlg, int id, char* buffer, size_t size) {
    // With no room even for the NUL nothing is written. Unknown ids and lists give empty text.
    if (size == 0) return;
    QString text;
    QWidget* c = Control(dlg, id);
    if (auto* edit = qobject_cast<QLineEdit*>(c)) text = edit->text();
    else if (auto* label = qobject_cast<QLabel*>(c)) text = label->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(c)) text = button->text();
    else if (auto* box = qobject_cast<QGroupBox*>(c)) text = box->title();
    kq::CopyText(text, buffer, size);
}

// List boxes and unknown ids are left unchanged.
void DialogSetText(DialogContext* dlg, int id, const char* text) {
    const QString t = kq::FromText(text);
    QWidget* c = Control(dlg, id);
    if (auto* edit = qobject_cast<QLineEdit*>(c)) edit->setText(t);
    else if (auto* label = qobject_cast<QLabel*>(c)) label->setText(t);
    else if (auto* button = qobject_cast<QAbstractButton*>(c)) button->setText(t);
    else if (auto* box = qobject_cast<QGroupBox*>(c)) box->setTitle(t);
}

void DialogListAdd(DialogContext* dlg, int id, const char* text) {
    if (auto* list = qobject_cast<QListWidget*>(Control(dlg, id))) list->addItem(kq::FromText(text));
}

void DialogListSelect(DialogContext* dlg, int id, int index) {
    auto* list = qobject_cast<QListWidget*>(Control(dlg, id));
    if (!list) return;
    // Any out-of-range index, -1 included, leaves nothing selected and no current row.
    if (index < 0 || index >= list->count()) {
        list->clearSelection();
        list->setCurrentRow(-1);
        return;
    }
    list->setCurrentRow(index);
}

int DialogListSelected(DialogContext* dlg, int id) {
    auto* list = qobject_cast<QListWidget*>(Control(dlg, id));
    if (!list) return -1;
    QListWidgetItem* item = list->currentItem();
    // A current row without a selection counts as none and gives -1.
    return item && item->isSelected() ? list->row(item) : -1;
}

int DialogListCount(DialogContext* dlg, int id) {
    auto* list = qobject_cast<QListWidget*>(Control(dlg, id));
    // Gives 0 for an id that is not a list box.
    return list ? list->count() : 0;
}

// ------------------------------------------------------------------ common dialogs

bool ChooseColor(Rgb initial, const Rgb customColors[16], Rgb* chosen) {
    return kq::OnUi([&] {
        kq::EnsureApp();
        // the same sixteen custom colours every time
        if (customColors)
            for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, kq::ToQColor(customColors[i]));
        const QColor c = QColorDialog::getColor(kq::ToQColor(initial), kq::ModalParent(true));
        // An invalid colour means the dialog was cancelled; *chosen is left unchanged.
        if (!c.isValid()) return false;
        if (chosen) *chosen = kq::FromQColor(c);
        return true;
    });
}

namespace {

// The filter decides which files the dialog lists; the chosen path is returned as typed.
const QString chessFilter = QStringLiteral("Chess Files (*.chess)");
const QString pgnFilter = QStringLiteral("PGN Files (*.pgn)");

bool FileResult(const QString& path, char* buffer, size_t size) {
    if (path.isEmpty() || size == 0) return false;
    // The path is returned in the local 8-bit encoding.
    const QByteArray bytes = path.toLocal8Bit();
    // a cut path would name another file
    if (static_cast<size_t>(bytes.size()) >= size) return false;
    memcpy(buffer, bytes.constData(), bytes.size());
    buffer[bytes.size()] = 0;
    return true;
}

// The save dialog asks before it replaces a file; neither adds an extension.
bool RunFileDialog(bool save, const QString& filter, char* buffer, size_t size) {
    return kq::OnUi([&] {
        kq::EnsureApp();
        QWidget* owner = kq::ModalParent(true);
        // No caption and no starting directory are given, so Qt picks its own.
        const QString path = save ? QFileDialog::getSaveFileName(owner, QString(), QString(), filter)
                                  : QFileDialog::getOpenFileName(owner, QString(), QString(), filter);
        return FileResult(path, buffer, size);
    });
}

}  // namespace

// Chess files and PGN files differ only in the filter passed to the dialog.
bool ChooseSaveFile(char* buffer, size_t size) { return RunFileDialog(true, chessFilter, buffer, size); }
bool ChooseOpenFile(char* buffer, size_t size) { return RunFileDialog(false, chessFilter, buffer, size); }
bool ChoosePgnSaveFile(char* buffer, size_t size) { return RunFileDialog(true, pgnFilter, buffer, size); }
bool ChoosePgnOpenFile(char* buffer, size_t size) { return RunFileDialog(false, pgnFilter, buffer, size); }
