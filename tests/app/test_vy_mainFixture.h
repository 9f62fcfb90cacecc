// A main window over an empty settings folder of its own, with the user's answers played by
// the modal hook.
#pragma once
#include "app/window/vy_main.h"
#include "platform/IniFile.h"
#include "shared/kl_forms.h"
#include "shared/kl_ini.h"
#include "tests/support/TempDir.h"

#include <QDialog>
#include <QFileDialog>
#include <QDir>
#include <cstdlib>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(QString::fromStdString(dir.File("bin")));
        TkvIniFile::SetProgramPathForTest(dir.File("bin/tessivo"));
        const char* old = std::getenv("XDG_CONFIG_HOME");
        hadXdg = old != nullptr;
        if (old)
            oldXdg = old;
        ::setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
        KvModalHook = [this](QDialog& dialog) { return Answer(dialog); };
        oldCwd = QDir::currentPath();
    }

    void TearDown() override
    {
        window.reset();
        KvModalHook = nullptr;
        QDir::setCurrent(oldCwd);
        TkvIniFile::SetProgramPathForTest("");
        if (hadXdg)
            ::setenv("XDG_CONFIG_HOME", oldXdg.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }

    TwTessivoMain& Open()
    {
        window = std::make_unique<TwTessivoMain>();
        return *window;
    }
    void Close() { window.reset(); }

    // The settings file as the window finds it.
    std::string SettingsFile() const { return dir.File("config/kelvra/tessivo.ini"); }
    void WriteSettings(const std::string& text) const
    {
        QDir().mkpath(QString::fromStdString(dir.File("config/kelvra")));
        TIniFile ini(SettingsFile());
        ini.SetText(text);
        ini.UpdateFile();
    }

    // Each dialog takes the next answer; without one the test fails and the dialog is cancelled.
    using TAnswer = std::function<int(QDialog& dialog)>;
    void Expect(TAnswer answer) { answers.push_back(std::move(answer)); }
    void ExpectResult(int result)
    {
        Expect([result](QDialog&) { return result; });
    }
    // The next dialog is a file dialog that takes this file of the test folder.
    void ExpectFileChosen(const std::string& name)
    {
        Expect([file = QString::fromStdString(dir.File(name))](QDialog& d) {
            dynamic_cast<QFileDialog&>(d).selectFile(file);
            return int(QDialog::Accepted);
        });
    }
    int Answer(QDialog& dialog)
    {
        ++dialogsShown;
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected dialog " << dialog.objectName().toStdString();
            return 2;
        }
        TAnswer answer = std::move(answers.front());
        answers.pop_front();
        return answer(dialog);
    }

    TempDir dir;
    std::unique_ptr<TwTessivoMain> window;
    std::deque<TAnswer> answers;
    int dialogsShown = 0;

private:
    bool hadXdg = false;
    std::string oldXdg;
    QString oldCwd;
};
