// The main window of the benchmarks: offscreen, a file loaded, some docks shown.
#pragma once

#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QStringList>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "Unit1.h"
#include "bench_support.h"
#include "editor/message_editor.h"

namespace segvane::bench {

// The main window with a file loaded (written by `write`, removed with the window) and the docks
// of these object names shown.
struct Window {
    ScratchFile file;
    std::unique_ptr<TForm1> form;

    Window(const std::function<void(std::ofstream&)>& write, const QStringList& docks)
        : file("segvane_window_bench", write) {
        form = std::make_unique<TForm1>(
            QStringList{QStringLiteral("segvane"), QString::fromStdString(file.path())});
        form->show();
        // A big file loads in the background, the editor read-only until it is in.
        QElapsedTimer waited;
        waited.start();
        do {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        } while ((editor()->isReadOnly() || editor()->view().LineCount() < 2) &&
                 waited.elapsed() < 300'000);
        for (const QString& dock : docks) form->findChild<QDockWidget*>(dock)->show();
        QApplication::processEvents();
    }
    Window(const std::string& text, const QStringList& docks)
        : Window([&text](std::ofstream& out) { out << text; }, docks) {}
    segvane::editor::MessageEditor* editor() const { return form->Memo1(); }
};

}  // namespace segvane::bench
