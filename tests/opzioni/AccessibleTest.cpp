// SPDX-License-Identifier: MIT
// The interval dialog as a screen reader works it: the edit named by its label, the arrows as
// increase and decrease, the text changed through the edit as typing changes it.

#include "DialogFixture.h"

#include <QAccessible>
#include <QWidget>

#include <tuple>
#include <vector>

namespace {

QAccessibleInterface* Of(TControl* c) {
    return QAccessible::queryAccessibleInterface(c->Widget());
}

TEST_F(OpzioniTest, TheEditIsNamedByItsLabelAndTheArrowsAreActions) {
    Open([&] {
        QAccessibleInterface* edit = Of(Edit());
        QAccessibleInterface* label = Of(FormOpzioni->Label1);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->role(), QAccessible::EditableText);
        EXPECT_EQ(edit->text(QAccessible::Name), "Intervallo visualizzazione in secondi");
        const auto labelledBy = edit->relations(QAccessible::Label);
        ASSERT_EQ(labelledBy.size(), 1);
        EXPECT_EQ(labelledBy.front().first, label);
        const auto labels = label->relations(QAccessible::Labelled);
        ASSERT_EQ(labels.size(), 1);
        EXPECT_EQ(labels.front().first, edit);
        EXPECT_EQ(label->role(), QAccessible::StaticText);

        // The actions do what the arrows do, interval included.
        QAccessibleActionInterface* spin = Of(Spin())->actionInterface();
        ASSERT_NE(spin, nullptr);
        EXPECT_EQ(Of(Spin())->role(), QAccessible::SpinBox);
        Edit()->SetText("4");
        for (const auto& [action, shown, ms] :
             std::vector<std::tuple<QString, std::string, uint32_t>>{
                 {QAccessibleActionInterface::increaseAction(), "5", 5000},
                 {QAccessibleActionInterface::decreaseAction(), "4", 4000},
                 {QAccessibleActionInterface::decreaseAction(), "3", 3000}}) {
            spin->doAction(action);
            EXPECT_EQ(Edit()->Text(), shown);
            EXPECT_EQ(Interval(), ms);
        }

        // Text written through the edit counts as typed: the next step starts from it.
        QAccessibleEditableTextInterface* text = edit->editableTextInterface();
        ASSERT_NE(text, nullptr);
        text->replaceText(0, 1, QStringLiteral("10"));
        EXPECT_EQ(Edit()->Text(), "10");
        EXPECT_EQ(edit->textInterface()->text(0, edit->textInterface()->characterCount()), "10");
        spin->doAction(QAccessibleActionInterface::increaseAction());
        EXPECT_EQ(Edit()->Text(), "11");
    });
    EXPECT_TRUE(h.Boxes.empty());
}

} // namespace
