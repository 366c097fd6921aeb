// SPDX-License-Identifier: MIT
#pragma once
// The program's four windows over drives made of temporary folders: c: fixed "SISTEMA",
// d: fixed "DATI", n: remote from "//nas/foto", e: CD-ROM without a disc, r: removable
// without a medium.

#include "ScriptedFileSystem.h"

#include "app/Direct.h"
#include "platform/os/PosixFileSystem.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class Chooser : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Native paths under the test's folder; `rel` uses "/".
    std::string Native(const std::string& rel) const { return FBase + "/" + rel; }
    void MakeDir(const std::string& rel) const;
    void MakeFile(const std::string& rel) const;

    // The drive table the program sees; tests may change it before Start.
    TDriveTable Drives;
    // Installs the drives, enters each folder of `visited` (so each drive remembers one)
    // and then `start` (a program path such as "C:\foto"), and creates the four windows as
    // the program does, showing the chooser.
    void Start(const std::string& start, const std::vector<std::string>& visited = {});
    // Puts a scriptable file system in front of the drives.
    TScriptedFileSystem& Script();

    static std::vector<std::string> Names(const TStringList* items) { return items->Items(); }
    std::vector<std::string> FileNames() const { return Names(FormApri->Files->Items()); }
    // Index of a directory-list entry by name, from the end (subfolders come last).
    int DirEntry(const std::string& name) const;
    void PressEntry(const std::string& name, TMouseButton button = TMouseButton::mbLeft);
    void DoubleClickEntry(const std::string& name);
    // Picks a drive's entry from the box's drop-down list with the mouse.
    void ChooseDrive(char letter);
    std::string Hint() const { return FormApri->Files->Hint(); }
    static std::string Cwd();

    std::unique_ptr<THarness> H;
    TPosixFileSystem* Fs = nullptr;
    std::string FBase;

  private:
    std::string FOldCwd;
};
