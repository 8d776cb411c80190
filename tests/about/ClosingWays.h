// Every way a user closes the About window, as one Qt Test table: the About window's own test runs
// each as the About command shows it, and the About command's test runs each from the main window.
#pragma once

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "about/About.h"

using CloseAbout = std::function<void(quorvel::TForm2 *)>;

// Columns: close (what the user does), result (what the window's exec() returns).
inline void AddClosingRows() {
    QTest::addColumn<CloseAbout>("close");
    QTest::addColumn<int>("result");

    auto button = [](quorvel::TForm2 *about) {
        return about->findChild<QPushButton *>(QStringLiteral("btnClose"));
    };
    QTest::newRow("btnClose clicked")
        << CloseAbout([=](quorvel::TForm2 *about) { QTest::mouseClick(button(about), Qt::LeftButton); })
        << int(QDialog::Accepted);
    QTest::newRow("Space on btnClose")
        << CloseAbout([=](quorvel::TForm2 *about) { QTest::keyClick(button(about), Qt::Key_Space); })
        << int(QDialog::Accepted);
    QTest::newRow("Enter on btnClose")
        << CloseAbout([=](quorvel::TForm2 *about) { QTest::keyClick(button(about), Qt::Key_Return); })
        << int(QDialog::Accepted);
    QTest::newRow("Alt+C") << CloseAbout([](quorvel::TForm2 *about) {
        QTest::keyClick(about, Qt::Key_C, Qt::AltModifier);
    }) << int(QDialog::Accepted);
    QTest::newRow("close box") << CloseAbout([](quorvel::TForm2 *about) { about->close(); })
                               << int(QDialog::Rejected);
    QTest::newRow("Esc first, then close box") << CloseAbout([](quorvel::TForm2 *about) {
        QTest::keyClick(about, Qt::Key_Escape);
        QVERIFY(about->isVisible());
        about->close();
    }) << int(QDialog::Rejected);
}
