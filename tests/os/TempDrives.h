// SPDX-License-Identifier: MIT
#pragma once
// Drives made of temporary folders, installed as the file system for one test.

#include "platform/os/PosixFileSystem.h"

#include <gtest/gtest.h>

#include <string>

class TempDrivesTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Folders c, d and n are made at set-up. The usual table: c: fixed "SISTEMA" (current, at its
    // root), d: fixed "DATI", n: remote from "//nas/foto", r: removable with no medium.
    TPosixFileSystem& InstallStandardDrives();
    TPosixFileSystem& Install(TDriveTable drives);

    // Native paths under the test's folder; `rel` uses "/".
    std::string Native(const std::string& rel) const { return FBase + "/" + rel; }
    void MakeDir(const std::string& rel) const;
    void MakeFile(const std::string& rel, const std::string& content = "") const;
    static std::string ProcessCwd();
    static std::string RealPath(const std::string& native);

    std::string FBase;
    TPosixFileSystem* FFs = nullptr;

  private:
    std::string FOldCwd;
};
