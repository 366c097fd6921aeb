// SPDX-License-Identifier: MIT
// The lists as a screen reader reads them: one child per entry, named by the text it shows,
// with its state, and the events that follow the selection as it moves.

#include "ChooserFixture.h"

#include <QAccessible>
#include <QWidget>

#include <functional>
#include <vector>

namespace {

class AccessibleList : public Chooser {
  protected:
    static std::vector<std::string> ChildNames(QAccessibleInterface* list) {
        std::vector<std::string> names;
        names.reserve(static_cast<size_t>(list->childCount()));
        for (int i = 0; i < list->childCount(); ++i)
            names.push_back(list->child(i)->text(QAccessible::Name).toStdString());
        return names;
    }
};

TEST_F(AccessibleList, EntriesAreChildrenNamedAsShownWithTheirState) {
    for (const char* dir : {"Estate", "zoo"})
        MakeDir(std::string("c/Foto/") + dir);
    for (const char* file : {"a.jpg", "B.jpg"})
        MakeFile(std::string("c/Foto/") + file);
    Start("C:\\Foto");

    QAccessibleInterface* dirs = QAccessible::queryAccessibleInterface(FormApri->Directs->Widget());
    ASSERT_NE(dirs, nullptr);
    EXPECT_EQ(dirs->role(), QAccessible::List);
    EXPECT_EQ(ChildNames(dirs), (std::vector<std::string>{"C:\\", "Foto", "Estate", "zoo"}));
    EXPECT_EQ(dirs->text(QAccessible::Description).toStdString(), FormApri->Directs->Hint());
    QAccessibleInterface* files = QAccessible::queryAccessibleInterface(FormApri->Files->Widget());
    EXPECT_EQ(ChildNames(files), (std::vector<std::string>{"a.jpg", "B.jpg"}));

    const int current = FormApri->Directs->ItemIndex();
    ASSERT_EQ(current, 1);
    for (int i = 0; i < dirs->childCount(); ++i) {
        QAccessibleInterface* item = dirs->child(i);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_EQ(item->parent(), dirs);
        EXPECT_EQ(dirs->indexOfChild(item), i);
        EXPECT_EQ(item->state().selected, i == current) << i;
        // Asked twice, a child is the same object: a screen reader keeps hold of it.
        EXPECT_EQ(dirs->child(i), item);
    }
    // A new folder's entries replace the old ones.
    H->DoubleClick(FormApri->Directs, -1, FormApri->Directs->ItemRect(3).Top + 2);
    ASSERT_EQ(FormApri->Directs->Directory(), "C:\\Foto\\zoo");
    EXPECT_EQ(ChildNames(dirs), (std::vector<std::string>{"C:\\", "Foto", "zoo"}));
    EXPECT_EQ(ChildNames(files), std::vector<std::string>{});
}

TEST_F(AccessibleList, TheSelectedAndFocusedEntryFollowsKeysAndMouse) {
    for (const char* dir : {"a", "b", "c"})
        MakeDir(std::string("c/foto/") + dir);
    Start("C:\\foto");
    TDirectoryListBox* dirs = FormApri->Directs;
    QWidget* w = dirs->Widget();
    H->Key(VK_TAB); // from the drive box to the directory list
    ASSERT_TRUE(w->hasFocus());
    H->Process();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    ASSERT_NE(iface->focusChild(), nullptr);
    EXPECT_EQ(iface->indexOfChild(iface->focusChild()), dirs->ItemIndex());

    // Each move: the new entry is selected, and has the focus. (The events that say so reach
    // only a live accessibility bridge, which the offscreen platform has not: the end-to-end
    // case hears them.)
    struct TMove {
        const char* What;
        std::function<void()> Do;
        int To;
    };
    const TMove moves[] = {
        {"Down", [&] { H->Key(VK_DOWN); }, 2},
        {"Down", [&] { H->Key(VK_DOWN); }, 3},
        {"Up", [&] { H->Key(VK_UP); }, 2},
        {"press", [&] { H->Click(dirs, TMouseButton::mbLeft, 10, dirs->ItemRect(4).Top + 2); }, 4},
    };
    for (const auto& m : moves) {
        m.Do();
        ASSERT_EQ(dirs->ItemIndex(), m.To) << m.What;
        EXPECT_EQ(iface->indexOfChild(iface->focusChild()), m.To) << m.What;
        for (int i = 0; i < iface->childCount(); ++i) {
            EXPECT_EQ(iface->child(i)->state().selected, i == m.To) << m.What << " " << i;
            EXPECT_EQ(iface->child(i)->state().focused, i == m.To) << m.What << " " << i;
        }
    }
}

} // namespace
