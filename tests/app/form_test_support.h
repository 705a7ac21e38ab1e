#pragma once

// Helpers shared by the main window tests: files, controls by name, menus and modal boxes driven
// with real key and mouse events.

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Unit1.h"
#include "text/message_view.h"
#include "editor/message_editor.h"

namespace segvane::test {

inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray("<unreadable>");
    return file.readAll();
}

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A file of these bytes in the test's temporary folder; its path.
inline QString WriteFixture(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    WriteBytes(path, bytes);
    return path;
}

// The editor's lines as byte strings.
inline QList<QByteArray> Lines(TForm1& form) {
    const core::MessageView& view = form.Memo1()->view();
    QList<QByteArray> lines;
    for (core::Offset i = 0; i < view.LineCount(); ++i) {
        const std::string_view line = view.Line(i);
        lines.append(QByteArray(line.data(), static_cast<qsizetype>(line.size())));
    }
    return lines;
}

template <typename Control>
Control* Find(QWidget& form, const char* name) {
    Control* control = form.findChild<Control*>(QString::fromLatin1(name));
    if (!control) qFatal("no control named %s", name);
    return control;
}

inline QString Text(QWidget& form, const char* labelName) {
    return Find<QLabel>(form, labelName)->text();
}

// Alt + the menu's access key, then the item's access key in the menu that opens. Keys go where a
// real keyboard sends them: the press to the widget with the focus, the release to the menu that
// the press opened (it has taken the keyboard).
inline QMenu* OpenMenu(QWidget& form, Qt::Key menuKey) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyPress(focus && focus->window() == &form ? focus : &form, menuKey, Qt::AltModifier);
    QWidget* popup = QApplication::activePopupWidget();
    QTest::keyRelease(popup ? popup : &form, menuKey, Qt::AltModifier);
    const auto menu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
    return QTest::qWaitFor(menu) ? menu() : nullptr;
}
inline void ChooseMenuItem(QWidget& form, Qt::Key menuKey, Qt::Key itemKey) {
    QMenu* menu = OpenMenu(form, menuKey);
    QVERIFY(menu != nullptr);
    QTest::keyClick(menu, itemKey);
}

// Text typed key by key as a keyboard layout delivers it, letters beyond ASCII included: each
// press carries its character.
inline void TypeText(QWidget* target, const QString& text) {
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }
}

// Runs handle on the next modal window once it is up (from inside its own event loop); gives up
// after a few seconds so a missing box fails the test instead of hanging it.
inline void OnNextModal(std::function<void(QWidget*)> handle) {
    auto* timer = new QTimer;
    auto ticks = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, ticks, handle] {
        // Keys reach a box's access keys only once it is the active window.
        QWidget* modal = QApplication::activeModalWidget();
        if ((!modal || !modal->isActiveWindow()) && ++*ticks < 500) return;
        timer->stop();
        timer->deleteLater();
        if (modal) handle(modal);
    });
    timer->start();
}

// The questions a form asked, and the answers it is still to get, in order.
struct Answers {
    QList<QMessageBox::StandardButton> pending;
    QStringList asked;
};

// Answers the form's questions from the list; one beyond it is answered Cancel and fails the test.
inline std::shared_ptr<Answers> AnswerQuestions(TForm1& form,
                                                QList<QMessageBox::StandardButton> answers = {}) {
    auto state = std::make_shared<Answers>();
    state->pending = std::move(answers);
    form.SetQuestion([state](QWidget*, const QString& text, QMessageBox::StandardButtons) {
        state->asked.append(text);
        if (!state->pending.isEmpty()) return state->pending.takeFirst();
        QTest::qFail(qPrintable(QStringLiteral("unexpected question: ") + text), __FILE__,
                     __LINE__);
        return QMessageBox::Cancel;
    });
    return state;
}

// A shown main window, started with the given command-line arguments after the program name. It
// asks no question unless the test has answers for it.
inline std::unique_ptr<TForm1> StartForm(const QStringList& arguments = {}) {
    auto form = std::make_unique<TForm1>(QStringList{QStringLiteral("segvane")} + arguments);
    AnswerQuestions(*form);
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get())) qWarning("main window not active");
    return form;
}

// A form whose Open dialog answers with the given path.
inline void AnswerOpenDialog(TForm1& form, const QString& path) {
    form.SetOpenDialog([path](QWidget*, const QString&) { return std::optional<QString>(path); });
}

// A window with the file loaded through File > Open, so that File > Save writes to it.
inline std::unique_ptr<TForm1> OpenThroughDialog(const QString& path) {
    auto form = StartForm();
    AnswerOpenDialog(*form, path);
    ChooseMenuItem(*form, Qt::Key_F, Qt::Key_O);
    return form;
}

inline QString StatusText(TForm1& form) {
    return form.statusBar()->currentMessage();
}

// The caption as the window system shows it, with the modified mark when there is one.
inline QString Caption(TForm1& form) {
    return form.windowHandle()->title();
}

}  // namespace segvane::test
