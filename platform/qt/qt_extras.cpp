// PGN file dialogs and the clipboard.
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>

#include <cstring>

#include "platform/qt/qt_internal.h"

namespace {

const QString pgnFilter = QStringLiteral("PGN Files (*.pgn)");

bool PgnResult(const QString& path, char* buffer, size_t size) {
    if (path.isEmpty() || size == 0) return false;
    const QByteArray bytes = path.toLocal8Bit();
    if (static_cast<size_t>(bytes.size()) >= size) return false;   // a cut path would name another file
    memcpy(buffer, bytes.constData(), bytes.size());
    buffer[bytes.size()] = 0;
    return true;
}

}  // namespace

bool ChoosePgnSaveFile(char* buffer, size_t size) {
    return kq::OnUi([&] {
        kq::EnsureApp();
        QString path = QFileDialog::getSaveFileName(kq::ModalParent(true), QString(), QString(), pgnFilter);
        // a name typed without extension gets ".pgn", so the open dialog finds it
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pgn");
        return PgnResult(path, buffer, size);
    });
}

bool ChoosePgnOpenFile(char* buffer, size_t size) {
    return kq::OnUi([&] {
        kq::EnsureApp();
        const QString path = QFileDialog::getOpenFileName(kq::ModalParent(true), QString(), QString(), pgnFilter);
        return PgnResult(path, buffer, size);
    });
}

void SetClipboardText(const char* text) {
    kq::OnUi([&] {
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
