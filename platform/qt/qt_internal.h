// Shared pieces of the Qt implementation of platform.h. Only platform/qt
// includes this file.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>
#include <type_traits>

#include "platform/platform.h"

namespace kq {

// Creates the QApplication on first use (UI thread only) and the object that
// carries calls from other threads.
void EnsureApp();

// The top-level main window, or null when none exists.
QWidget* TopWindow();
// Parent for a modal box or dialog: an open modal dialog first, then the main
// window when the caller asks for it.
QWidget* ModalParent(bool ownedByMainWindow);

// The font in which the pieces are drawn (and the drag cursor is made).
QFont PiecesFont();

inline QColor ToQColor(Rgb c) { return QColor(RgbRed(c), RgbGreen(c), RgbBlue(c)); }
inline Rgb FromQColor(const QColor& c) { return MakeRgb(c.red(), c.green(), c.blue()); }
inline QString FromText(const char* text) { return QString::fromUtf8(text ? text : ""); }
// Copies at most size-1 bytes and a NUL, never splitting a UTF-8 sequence.
void CopyText(const QString& text, char* buffer, size_t size);
// "\r\n" and a lone "\r" become "\n": Qt starts a new block for each of them.
QString NormaliseLineEnds(const QString& text);

// Runs f on the UI thread (at once when already there) and returns its result.
template <class F>
auto OnUi(F&& f) -> decltype(f()) {
    using R = decltype(f());
    if (IsUiThread()) return f();
    if constexpr (std::is_void_v<R>) {
        RunOnUiThread(std::function<void()>(f));
    } else {
        R result{};
        RunOnUiThread([&] { result = f(); });
        return result;
    }
}

}  // namespace kq
