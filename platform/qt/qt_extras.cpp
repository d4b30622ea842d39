// The clipboard.
#include <QApplication>
#include <QClipboard>

#include "platform/qt/qt_internal.h"

void SetClipboardText(const char* text) {
    kq::OnUi([&] {
        // EnsureApp comes first because the clipboard belongs to the QApplication, which may not
        // exist yet when no window has been made.
        kq::EnsureApp();
        QApplication::clipboard()->setText(kq::FromText(text));
    });
}

std::string ClipboardText() {
    return kq::OnUi([] {
        kq::EnsureApp();
        return QApplication::clipboard()->text().toStdString();
    });
}
