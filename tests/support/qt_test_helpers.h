// Helpers for the tests that run on the Qt platform (qt_test_*.cpp only:
// header-only, since the headless tests build without Qt).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <string>

// The application the layer would create on first use, made now so that
// QTest can send events before the first platform call.
inline void EnsureQtApp() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char arg0[] = "kchess_test";
    static char* argv[] = {arg0, nullptr};
    new QApplication(argc, argv);
}

// Calls fn with the first modal widget of type T that opens within
// `seconds`. Should none open, or a different one stay open, the test fails
// and the modal widget is closed, so that a modal loop never hangs the test.
template <class T>
void WhenModal(std::function<void(T*)> fn, double seconds = 5.0) {
    auto* timer = new QTimer();
    timer->setInterval(10);
    const auto start = std::chrono::steady_clock::now();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, fn, start, seconds] {
        QWidget* modal = QApplication::activeModalWidget();
        if (T* wanted = qobject_cast<T*>(modal)) {
            timer->stop();
            timer->deleteLater();
            fn(wanted);
            return;
        }
        if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(seconds)) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the expected modal window did not open";
            if (modal) modal->close();
        }
    });
    timer->start();
}
