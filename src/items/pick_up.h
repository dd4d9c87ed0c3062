// Taking items lying in an exploring scene and the quest item's victory
// panel: the thing-pick callback of the 3D view, the theft from a guarded
// castle, and the panel that the quest item opens.
//
// It asks the adventures for the party leader, the site's realm and the quest's
// end, and the actors for an avatar's character. Every object or magic item of
// the catalogue lies in a scene on a thing-kind row of its own (an item row,
// taken by a click), never on a scenery or figure row.
#pragma once
#include <cstdint>

// The seven castle scenes in which taking an item is theft from the realm
// of the adventure site (scene-file stems of eight characters).
constexpr int GUARDED_CASTLE_SCENES = 7;
extern const char* const GuardedCastleScenes[GUARDED_CASTLE_SCENES];
bool IsGuardedCastleScene(const char* scene_name);

// A click on a thing of an exploring scene (button 1 left, 2 right).
void PickUpThing(int button, int thing);
// Taking an item in a guarded castle lowers the relations of the site's
// realm s and the home realm h to 2 (at most), both ways.
void MarkCastleTheft(int site_realm, int home_realm);

// The victory panel of the quest item (menu 34) with its paint and button.
void OpenQuestItemPanel();
intptr_t PaintQuestItemPanel(intptr_t word, intptr_t data);
intptr_t QuestItemPanelButton(intptr_t word, intptr_t data);
