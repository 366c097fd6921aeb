// SPDX-License-Identifier: MIT
// The program as a screen reader finds it: the accessibility bus of the session, the tree of
// each window read through it, the events it hears as the user walks through the program, and
// an action done through it.

#include "Desktop.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const std::string KReader = PICTAVO_SOURCE_DIR "/tests/e2e/atspi-tree.py";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class AccessibilityTest : public TDesktopTest {
  protected:
    void TearDown() override {
        Listener.Stop();
        Bus.Stop();
        TDesktopTest::TearDown();
    }

    // The session's bus, display and home, for the bus launcher, the reader and the program.
    std::vector<std::string> Session() const {
        return {"DISPLAY=" + X->DisplayName(),
                "DBUS_SESSION_BUS_ADDRESS=unix:path=" + FWorkDir + "/bus",
                "HOME=" + FWorkDir,
                "XDG_RUNTIME_DIR=" + FWorkDir + "/runtime",
                "NO_AT_BRIDGE=",
                "GTK_A11Y="};
    }

    // Starts the accessibility bus and a listener on it, before the program.
    void StartAccessibility() {
        Bus = TChild(TSpawn{{"/usr/libexec/at-spi-bus-launcher"},
                            Session(),
                            FWorkDir,
                            FWorkDir + "/at-spi-bus.log"});
        Listener = TChild(TSpawn{{KReader, "listen", FWorkDir + "/events"},
                                 Session(),
                                 FWorkDir,
                                 FWorkDir + "/listener.log"});
        ASSERT_TRUE(WaitUntil([&] { return !Events().empty(); }, 60))
            << "the listener never joined the bus: " << ReadFile(FWorkDir + "/listener.log");
    }

    // The reader's answer to a request about the program, which must succeed.
    std::string Read(const std::vector<std::string>& request, const std::string& log) {
        std::vector<std::string> argv{KReader};
        argv.insert(argv.end(), request.begin(), request.end());
        TChild reader(TSpawn{argv, Session(), FWorkDir, FWorkDir + "/" + log});
        const int code = reader.Wait(120);
        std::string out = ReadFile(FWorkDir + "/" + log);
        EXPECT_EQ(code, 0) << out;
        return out;
    }
    std::string Tree(const std::string& log) {
        std::string tree = Read({"dump", std::to_string(Program.Pid())}, log);
        std::printf("--- %s ---\n%s", log.c_str(), tree.c_str());
        return tree;
    }

    std::vector<std::string> Events() const {
        std::ifstream in(FWorkDir + "/events");
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);)
            if (!in.eof())
                lines.push_back(l);
        return lines;
    }
    // Waits for an event line after a mark; the mark moves past it.
    bool WaitEvent(const std::string& line, size_t& from) {
        return WaitUntil([&] {
            const auto lines = Events();
            for (size_t i = from; i < lines.size(); ++i)
                if (lines[i] == line) {
                    from = i + 1;
                    return true;
                }
            return false;
        });
    }

    TChild Bus;
    TChild Listener;
};

// Lines the tree must hold, each as the reader writes a node (indentation left out).
void ExpectNodes(const std::string& tree, const std::vector<std::string>& nodes) {
    for (const auto& n : nodes)
        EXPECT_NE(tree.find(n), std::string::npos) << "no node " << n << " in\n" << tree;
}

// Nodes that must come in this order in the tree, each after the one before.
void ExpectInOrder(const std::string& tree, const std::vector<std::string>& nodes) {
    size_t at = 0;
    for (const auto& n : nodes) {
        const size_t found = tree.find(n, at);
        ASSERT_NE(found, std::string::npos) << "no node " << n << " after the ones before in\n"
                                            << tree;
        at = found + n.size();
    }
}

TEST_F(AccessibilityTest, EveryWindowReadsOutAndTheListsAndInfoLineSpeakAsTheyChange) {
    ASSERT_NO_FATAL_FAILURE(StartAccessibility());
    const std::string pics = Folder("pics", {"a.jpg", "b.jpg", "c.jpg"});
    fs::create_directories(pics + "/alpha");
    fs::create_directories(pics + "/beta");
    Launch(pics, {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1",
                  "DBUS_SESSION_BUS_ADDRESS=unix:path=" + FWorkDir + "/bus"});

    // The chooser: its lists' entries by name.
    ExpectNodes(Tree("chooser"),
                {"frame \"ZRV Pictavo 1.0\"", "push button \"Apri\"", "combo box",
                 "list item \"pics\"", "list item \"alpha\"", "list item \"beta\"",
                 "list item \"a.jpg\"", "list item \"b.jpg\"", "list item \"c.jpg\""});

    // The folder list: a press, then each arrow key, moves the focus to an entry.
    const Window chooser = FormWindow("FormApri");
    size_t from = Events().size();
    ClickControl("FormApri", "Directs");
    ASSERT_TRUE(WaitEvent("focus list item \"pics\"", from))
        << "no focus on the entry pressed in the folder list";
    X->Key("End", chooser);
    ASSERT_TRUE(WaitEvent("focus list item \"beta\"", from));
    for (const auto& [key, entry] : std::vector<std::pair<const char*, const char*>>{
             {"Up", "alpha"}, {"Up", "pics"}, {"Down", "alpha"}, {"Down", "beta"}}) {
        X->Key(key, chooser);
        EXPECT_TRUE(WaitEvent("focus list item \"" + std::string(entry) + "\"", from))
            << key << " -> " << entry;
    }

    // The viewer: its toolbar, and the info line's new text after a step.
    size_t mark = Mark();
    ClickControl("FormApri", "BtnApri");
    ASSERT_TRUE(WaitInfo("File n. 1 - Nome File : a.jpg", mark));
    const std::string viewer = Tree("viewer");
    // The toolbar's items in the order they stand.
    ExpectInOrder(viewer, {"tool bar", "separator", "push button \"Seleziona directory\"",
                           "separator", "push button \"Precedente\"", "push button \"Successiva\"",
                           "separator", "check box \"Visualizzazione automatica\"", "separator",
                           "check box \"Adatta allo schermo\"", "separator", "label"});
    ExpectNodes(viewer, {"frame \"Zervaline Immagini\"",
                         "push button \"Seleziona directory\" (Seleziona directory)",
                         "push button \"Precedente\" (Precedente)",
                         "push button \"Successiva\" (Successiva)",
                         "check box \"Visualizzazione automatica\" (Visualizzazione automatica)",
                         "check box \"Adatta allo schermo\" [checked] (Adatta allo schermo)",
                         "label \"File n. 1 - Nome File : a.jpg\""});
    from = Events().size();
    mark = Mark();
    ClickControl("FormImages", "TBtnAvanti");
    ASSERT_TRUE(WaitInfo("File n. 2 - Nome File : b.jpg", mark));
    EXPECT_TRUE(WaitEvent("name label \"File n. 2 - Nome File : b.jpg\"", from));

    // The interval dialog.
    mark = Mark();
    ClickControl("FormImages", "BtnPlay");
    ASSERT_FALSE(WaitLine("shown FormOpzioni", mark).empty());
    const Window dialog = FormWindow("FormOpzioni");
    ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == dialog; }));
    const std::string named = "\"Intervallo visualizzazione in secondi\"";
    // The label and the edit name each other.
    ExpectNodes(Tree("interval"),
                {"dialog \"Opzioni\"", "label " + named + " <label for " + named + ">",
                 "text " + named + " [focused] {SetFocus} <labelled by " + named + ">",
                 "spin button \"\" {Increase Decrease}"});
    X->Key("Return", dialog);
    ASSERT_TRUE(WaitUntil([&] { return !X->Viewable(dialog); }));
    ClickControl("FormImages", "BtnPlay"); // stops the slideshow

    // The about box, and a link worked through the bus.
    ClickControl("FormImages", "TBtnDirs");
    ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == chooser; }));
    mark = Mark();
    ClickControl("FormApri", "BitBtn1");
    ASSERT_FALSE(WaitLine("shown AboutBox", mark).empty());
    const Window about = FormWindow("AboutBox");
    ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == about; }));
    ExpectNodes(Tree("about"), {"dialog \"About\"", "label \"ZRV Pictavo\"", "label \"1.0\"",
                                "label \"Thanks to Fe Software for FEJpeg Unit\"",
                                "link \"rz@zrv.example\" (Scrivimi) {Press}",
                                "link \"vale@zrv.example\" (Scrivimi) {Press}"});
    Read({"act", std::to_string(Program.Pid()), "link", "vale@zrv.example", "Press"}, "act.log");
    ASSERT_TRUE(WaitUntil([&] { return !OpenedLinks().empty(); }));
    EXPECT_EQ(OpenedLinks().front(), "mailto:vale@zrv.example");

    ClickControl("AboutBox", "OKButton");
    ASSERT_TRUE(WaitUntil([&] { return !X->Viewable(about); }));
    ClickControl("FormApri", "BitBtn2");
    EXPECT_EQ(Program.Wait(30), 0);
}

} // namespace
