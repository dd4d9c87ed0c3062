// Bases for the recorders tests install in the service slots: each answers
// every method of its interface as the null implementation does (by asking
// one), so a recorder overrides only what it watches. The null
// implementations themselves are final.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/services/sound.h"
#include "platform/services/net_session.h"
#include "platform/services/domain_screen.h"
#include "platform/services/scenes.h"
#include "platform/services/realm.h"
#include "platform/services/items.h"
#include "platform/services/front_end.h"
#include "platform/services/battles.h"
#include "platform/services/adventures.h"
#include "platform/services/actors.h"

namespace testkit {

// Forwards the sound calls to a null service held as a member. The forwarding runs one way: null_
// is a separate object that knows nothing of the recorder, so a null method that calls one of its
// own siblings reaches the null version and not the recorder's override. The one method that does
// not go straight to null_ is play_at_thing, which passes through the virtual play first.
class SoundBase : public SoundService {
 public:
  void init() override { null_.init(); }
  void init_cd_audio() override { null_.init_cd_audio(); }
  void service_ambient() override { null_.service_ambient(); }
  void update_positional() override { null_.update_positional(); }
  // The result is the null service's, so a caller that tests it takes the same branch as with no
  // recorder installed. An override that only notes the call can end with SoundBase::play(id,
  // range, volume) to keep that answer; null_ is private, so a recorder cannot ask it directly.
  int32_t play(int32_t id, int32_t range, int32_t volume) override { return null_.play(id, range, volume); }
  // Goes through the virtual play and not to null_, so a recorder that overrides play alone sees
  // these calls too. The thing takes the place of the volume: play_at_thing(8020, 10, 37) arrives
  // as play(8020, 10, 37), and the recorder cannot tell that 37 is a thing unless it overrides
  // this method as well.
  int32_t play_at_thing(int32_t id, int32_t range, int32_t thing) override { return play(id, range, thing); }
  void wait_ticks(int ticks) override { null_.wait_ticks(ticks); }
  bool music_playing() override { return null_.music_playing(); }
  void play_music(int track) override { null_.play_music(track); }
  void resume_music() override { null_.resume_music(); }
  void stop_music() override { null_.stop_music(); }
  void stop_all() override { null_.stop_all(); }
  void shutdown() override { null_.shutdown(); }
  void close_music() override { null_.close_music(); }
  intptr_t restart(intptr_t data) override { return null_.restart(data); }
  // The setters and the getters further down meet only inside null_. A recorder that stores the
  // volume in its own set_music_volume must also override music_volume, or a caller reading the
  // value back gets the null service's answer; the effects volume works the same way.
  void set_music_volume(int volume) override { null_.set_music_volume(volume); }
  void set_effects_volume(int volume) override { null_.set_effects_volume(volume); }
  void options_changed() override { null_.options_changed(); }
  bool no_cd() override { return null_.no_cd(); }
  void suspend_music() override { null_.suspend_music(); }
  void prepare_scene_music(int track) override { null_.prepare_scene_music(track); }
  void set_sound_radii(int near, int far) override { null_.set_sound_radii(near, far); }
  void clear_positional() override { null_.clear_positional(); }
  void set_ambient(int set, int on) override { null_.set_ambient(set, on); }
  // The number returned is what callers have to give to remove_positional. A recorder that hands
  // out slot numbers of its own should override both, since otherwise its numbers are passed to
  // null_, which did not issue them.
  int32_t add_positional(int32_t id, int32_t thing_or_code) override { return null_.add_positional(id, thing_or_code); }
  void remove_positional(int32_t slot) override { null_.remove_positional(slot); }
  // The tag comes last in stop, is_playing and set_volume, so it is the second argument in the
  // first two and the third in set_volume, after the volume. All of them are int32_t, and a tag
  // and a volume in the wrong order compile without complaint.
  void stop(int32_t id, int32_t tag) override { null_.stop(id, tag); }
  bool is_playing(int32_t id, int32_t tag) override { return null_.is_playing(id, tag); }
  void set_volume(int32_t id, int32_t volume, int32_t tag) override { null_.set_volume(id, volume, tag); }
  int effects_volume() override { return null_.effects_volume(); }
  int music_volume() override { return null_.music_volume(); }
  void set_voice_limit(int limit) override { null_.set_voice_limit(limit); }
  void set_ambient_option(int on) override { null_.set_ambient_option(on); }
  int32_t thing_sound_id(int sound_class, int action) override { return null_.thing_sound_id(sound_class, action); }
  // Unlike play_at_thing, this and play_thing_type_sound do not pass through this class's play. A
  // test that counts sounds by overriding play misses these unless it overrides them too. Their
  // arguments also start with the action, whereas thing_sound_id takes the sound class first and
  // the action second.
  int32_t play_thing_sound(int action, int32_t thing) override { return null_.play_thing_sound(action, thing); }
  int32_t play_thing_type_sound(int action, int kind) override { return null_.play_thing_type_sound(action, kind); }
  // Seeding and drawing go to the same null_ object. A recorder that supplies its own sequence
  // through draw should take over seed_draws as well, or a reseed goes to null_ and leaves the
  // recorder's sequence where it was.
  void seed_draws(uint32_t seed) override { null_.seed_draws(seed); }
  int32_t draw() override { return null_.draw(); }

 private:
  // Held by value and default-constructed, so a recorder needs no set-up and each has a null
  // service of its own, which lives exactly as long as the recorder.
  NullSound null_;
};

// Answers as a session with no network behind it until a recorder overrides some of the methods.
// The save fixtures call set_net_session(nullptr) in set-up and tear-down, so that a session
// installed by one test does not last into the next.
class NetSessionBase : public NetSession {
 public:
  // The questions about the game, the master and a realm's player are answered independently. A
  // test that overrides only this one to return true still gets the null answers from
  // IsMultiPlayerMaster and IsNetworkRealm, and so may set up a mixture that no real session has.
  bool IsMultiPlayerGame() override { return null_.IsMultiPlayerGame(); }
  bool IsMultiPlayerMaster() override { return null_.IsMultiPlayerMaster(); }
  bool InNetworkScreens() override { return null_.InNetworkScreens(); }
  bool IsNetworkRealm(int realm) override { return null_.IsNetworkRealm(realm); }
  void LookForMessages() override { null_.LookForMessages(); }
  void PingMyMaster() override { null_.PingMyMaster(); }
  // All five arguments are int32_t, so only their order tells them apart: table, field, index,
  // then value and channel. AskMapField takes the same first three in the same order, which lets a
  // recorder match a question with an earlier send.
  int SendMapField(int32_t table, int32_t field, int32_t index, int32_t value, int32_t channel) override {
    return null_.SendMapField(table, field, index, value, channel);
  }
  int AskMapField(int32_t table, int32_t field, int32_t index) override {
    return null_.AskMapField(table, field, index);
  }
  // The record comes by reference and the tag as a bare pointer. A recorder that wants to look at
  // them after the call should copy both, because the caller may change or release them once this
  // returns.
  void UnitMessage(int32_t unit, const UnitRecord& record, const char* tag) override {
    null_.UnitMessage(unit, record, tag);
  }
  void SendRealmAction(int32_t holding, const HoldingRecord& record) override {
    null_.SendRealmAction(holding, record);
  }
  // The realm comes last, after the kind and four plain values, and SendDecision has the same
  // shape. A recorder that keeps the arguments in a list finds the realm at index 5, counting from
  // 0.
  void SendRequest(int32_t kind, int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t realm) override {
    null_.SendRequest(kind, v1, v2, v3, v4, realm);
  }
  // The kind, the values and the sender are read by separate calls and dropped by ClearRequest or
  // ClearRequestKind. A recorder that plays an incoming request should override the clearing calls
  // along with the getters; if they go to null_, its request stays pending and a caller that polls
  // finds it again.
  int32_t GetRequestKind() override { return null_.GetRequestKind(); }
  int32_t GetRequestValue(int n) override { return null_.GetRequestValue(n); }
  int32_t GetRequestSender() override { return null_.GetRequestSender(); }
  void ClearRequest() override { null_.ClearRequest(); }
  void ClearRequestKind() override { null_.ClearRequestKind(); }
  void OpenRequestPanel() override { null_.OpenRequestPanel(); }
  int32_t GetDecisionKind() override { return null_.GetDecisionKind(); }
  int32_t GetDecisionValue(int n) override { return null_.GetDecisionValue(n); }
  // StartWait and EndWait are forwarded separately and nothing here checks that they pair up. A
  // test that cares about balance has to override both and count.
  void StartWait(int point) override { null_.StartWait(point); }
  void EndWait() override { null_.EndWait(); }
  intptr_t OpenChatBox(intptr_t data) override { return null_.OpenChatBox(data); }
  intptr_t ToggleChatSize(intptr_t data) override { return null_.ToggleChatSize(data); }
  void DrawMultiPlayerMark(int x, int y) override { null_.DrawMultiPlayerMark(x, y); }
  void Finalize() override { null_.Finalize(); }
  void StartNetworkGame() override { null_.StartNetworkGame(); }
  void StopNetworkGame() override { null_.StopNetworkGame(); }
  // The source is a pointer to text that this class does not own. A recorder comparing the order
  // of seeds between runs should keep the text and the line, and not the pointer value, which need
  // not be the same for equal texts.
  void NextRandSeed(const char* source, int line) override { null_.NextRandSeed(source, line); }
  void Sync(int point) override { null_.Sync(point); }
  bool TakeEndAdventureRequest() override { return null_.TakeEndAdventureRequest(); }
  void SendChatLine(const char* line, int to) override { null_.SendChatLine(line, to); }
  void SendVictory(int realm) override { null_.SendVictory(realm); }
  void StartSync(int point) override { null_.StartSync(point); }
  // wait and panel are neighbouring bools, so exchanging them compiles. The point given to
  // StartSync reaches only that method; a recorder that wants its CheckSync to depend on it has to
  // override both and remember the point itself.
  int CheckSync(int point, bool wait, bool panel) override { return null_.CheckSync(point, wait, panel); }
  void StartRandSeed() override { null_.StartRandSeed(); }
  int DoMultiRealmStuff(int realm, int regent_choice) override { return null_.DoMultiRealmStuff(realm, regent_choice); }
  bool AllPlayersHaveRealms() override { return null_.AllPlayersHaveRealms(); }
  void ShowPlayerRoster() override { null_.ShowPlayerRoster(); }
  void SendDecision(int32_t kind, int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t realm) override {
    null_.SendDecision(kind, v1, v2, v3, v4, realm);
  }
  void SendAdventureEnd() override { null_.SendAdventureEnd(); }
  int CountPlayers() override { return null_.CountPlayers(); }
  int RealmPlayerId(int realm) override { return null_.RealmPlayerId(realm); }
  int WaitedForRealm() override { return null_.WaitedForRealm(); }
  bool OwnRequestPending() override { return null_.OwnRequestPending(); }
  // The bound in the parameter is not enforced: the array arrives as a plain pointer. An override
  // that returns true has to fill the values itself and must not write past five, while the battle
  // messages below use six.
  bool TakeInventoryRequest(int32_t out[5]) override { return null_.TakeInventoryRequest(out); }
  void SendBattleMessage(int32_t sub_type, int32_t unit, int32_t a1, int32_t a2, int32_t a3,
                         int32_t destination) override {
    null_.SendBattleMessage(sub_type, unit, a1, a2, a3, destination);
  }
  // An override that reports a message has to write the six values, since the caller's array is
  // passed on untouched by this class. The array is a bare pointer here, so a caller with only
  // five elements, enough for TakeInventoryRequest, would compile and be overrun by a full write.
  int TakeBattleMessage(int32_t sub_type, int32_t out[6]) override { return null_.TakeBattleMessage(sub_type, out); }
  // Asks null_ directly and does not consult TakeBattleMessage. A recorder that feeds battle
  // messages from a queue must override both, or callers that ask for one unit's messages never
  // see that queue.
  int TakeUnitBattleMessage(int32_t sub_type, int32_t unit, int32_t out[6]) override {
    return null_.TakeUnitBattleMessage(sub_type, unit, out);
  }
  void ClearBattleMessageQueue() override { null_.ClearBattleMessageQueue(); }
  bool HasPlayer(int32_t player) override { return null_.HasPlayer(player); }
  int32_t LastBattleMessageSender() override { return null_.LastBattleMessageSender(); }

 private:
  // Keeps the null answers apart from the recorder's own fields; an override reaches them by the
  // qualified name, as in NetSessionBase::CountPlayers().
  NullNetSession null_;
};

// Takes its answers from two places. The screens over the map and the modal wait's pass come from
// the NoScreensOverTheMap template, which RealmMapBase also puts over the real map; the methods
// listed here go to null_. A recorder for the first group therefore overrides what the template
// supplies, and will not find those methods below.
class DomainScreenBase : public NoScreensOverTheMap<DomainScreen> {
 public:
  void InitDomainTurn(int flag) override { null_.InitDomainTurn(flag); }
  void DomainScreenFrame() override { null_.DomainScreenFrame(); }
  void SetDomainRedraw() override { null_.SetDomainRedraw(); }
  void RedrawRealmMap() override { null_.RedrawRealmMap(); }
  void DrawProvinceLink(int province, int k) override { null_.DrawProvinceLink(province, k); }
  void RestoreMapZoom() override { null_.RestoreMapZoom(); }
  void SetMapScroll(int x, int y) override { null_.SetMapScroll(x, y); }
  bool DomainMapUp() override { return null_.DomainMapUp(); }
  int MapLeftEdge() override { return null_.MapLeftEdge(); }
  bool GameInProgress() override { return null_.GameInProgress(); }
  int GameType() override { return null_.GameType(); }
  void RemoveMapRegions() override { null_.RemoveMapRegions(); }
  intptr_t DomainNewGame() override { return null_.DomainNewGame(); }
  void ResumeRoundClock() override { null_.ResumeRoundClock(); }
  void OpenEventDialog(int event, int advisor) override { null_.OpenEventDialog(event, advisor); }
  void ShowDefeatPanelAndWait() override { null_.ShowDefeatPanelAndWait(); }
  void SetActingRegent(int regent) override { null_.SetActingRegent(regent); }
  void ClearJoinSelection() override { null_.ClearJoinSelection(); }
  void SetCurrentUnit(int unit) override { null_.SetCurrentUnit(unit); }
  void SetPendingUnitSound(int icon, int action) override { null_.SetPendingUnitSound(icon, action); }
  // The result is the handle that ReleaseMapSymbol later receives. A test that checks for leaks
  // should override both and match the int16_t values; with only the load overridden, handles
  // invented by the recorder are released into null_.
  int16_t LoadMapSymbol(const char* stem) override { return null_.LoadMapSymbol(stem); }
  void ReleaseMapSymbol(int16_t handle) override { null_.ReleaseMapSymbol(handle); }
  void GameLoaded() override { null_.GameLoaded(); }
  void ResetDomainSwitches() override { null_.ResetDomainSwitches(); }
  void ClearBattleWinner() override { null_.ClearBattleWinner(); }
  int UnitRealm(int unit) override { return null_.UnitRealm(unit); }
  int NextUnitInStack(int unit) override { return null_.NextUnitInStack(unit); }
  int UnitCharacterId(int unit) override { return null_.UnitCharacterId(unit); }
  // The avatar given here is not stored by this class, so UnitAvatar returns whatever null_
  // answers. A test whose code sets an avatar and reads it back needs both overridden over one
  // shared table.
  void SetUnitAvatar(int unit, int avatar) override { null_.SetUnitAvatar(unit, avatar); }
  int UnitAvatar(int unit) override { return null_.UnitAvatar(unit); }
  void ShowPictureText(const char* picture, int text) override { null_.ShowPictureText(picture, text); }
  int HandshakeSlot(int slot) override { return null_.HandshakeSlot(slot); }
  void DrawValuePanels() override { null_.DrawValuePanels(); }
  void ClearPanelRemap() override { null_.ClearPanelRemap(); }
  // Opening and closing are independent calls for the choice and for the result. Code under test
  // that waits for the player gets no click from here; a recorder can note the opening and supply
  // the player's decision itself.
  void OpenBattleChoice(bool fight_offered) override { null_.OpenBattleChoice(fight_offered); }
  void CloseBattleChoice() override { null_.CloseBattleChoice(); }
  void OpenBattleResult() override { null_.OpenBattleResult(); }
  void CloseBattleResult() override { null_.CloseBattleResult(); }
  void PressFlash() override { null_.PressFlash(); }
  bool HelpClick(int action) override { return null_.HelpClick(action); }
  void StatusLine(int kind, int colour, int b, int d) override { null_.StatusLine(kind, colour, b, d); }
  void RemoveFallenRealms(int a, int b) override { null_.RemoveFallenRealms(a, b); }

 private:
  // A null screen separate from the template base. The two do not call each other through this
  // class, so replacing an answer in one leaves the other as it was.
  NullDomainScreen null_;
};

// Stands in for the scene side, so code that queues scenes or changes the view can be run and
// watched through the calls it makes.
class ScenesBase : public SceneService {
 public:
  void RunSceneManager() override { null_.RunSceneManager(); }
  void RenderView(int flags) override { null_.RenderView(flags); }
  void DispatchViewPick() override { null_.DispatchViewPick(); }
  // The scene name is passed as a pointer and not copied here. A recorder that checks a queued
  // scene later should store it as a string, since the caller's buffer may have been reused by
  // then.
  int QueueSceneLoad(const char* scene, int player_start, int fade) override {
    return null_.QueueSceneLoad(scene, player_start, fade);
  }
  void StopMoverSounds() override { null_.StopMoverSounds(); }
  void RegisterThingKinds() override { null_.RegisterThingKinds(); }
  // The markers come without a count, so the length is an agreement between the caller and the
  // implementation. An override that copies them has to know that length from elsewhere; neither
  // the pointer nor the value and kinds beside it carry it.
  void SetPlaceholderThingTypes(const int32_t* markers, int value, int kind_a, int kind_b) override {
    null_.SetPlaceholderThingTypes(markers, value, kind_a, kind_b);
  }
  void SetQuestThingType(int kind) override { null_.SetQuestThingType(kind); }
  void InstallAutomapOverlay() override { null_.InstallAutomapOverlay(); }
  void EnterStartLevel(const char* level) override { null_.EnterStartLevel(level); }
  void QueueWorldMap() override { null_.QueueWorldMap(); }
  void QueueStartScene(const char* scene) override { null_.QueueStartScene(scene); }
  void CycleAutomap(int value) override { null_.CycleAutomap(value); }
  void ZoomAutomap(int step) override { null_.ZoomAutomap(step); }
  void UseLineInView(int reach) override { null_.UseLineInView(reach); }
  // The four results go through the caller's pointers. An override that writes only some leaves
  // the others as the caller had them, possibly uninitialised. The order is left, right, top,
  // bottom, the same as in SetViewMargins, and differs from the common left, top, right, bottom.
  void GetViewMargins(int* left, int* right, int* top, int* bottom) override {
    null_.GetViewMargins(left, right, top, bottom);
  }
  void SetViewMargins(int left, int right, int top, int bottom) override {
    null_.SetViewMargins(left, right, top, bottom);
  }
  void RestoreViewSteps() override { null_.RestoreViewSteps(); }
  void ResizeView(int width, int height) override { null_.ResizeView(width, height); }
  void ResolutionChanged(int full) override { null_.ResolutionChanged(full); }
  void InitShadeTable(const char* palette) override { null_.InitShadeTable(palette); }
  int HoldScene(int holds) override { return null_.HoldScene(holds); }
  void SetAutoDetail(int on) override { null_.SetAutoDetail(on); }
  int ThingKindNameText(int kind) override { return null_.ThingKindNameText(kind); }

 private:
  NullScenes null_;
};

// Answers for the realm turn and the computer realms' actions. The calls that advance a turn and
// those that ask about one are forwarded separately, so a recorder that moves the turn on must
// also override the questions its test depends on.
class RealmBase : public RealmService {
 public:
  bool DoNPCAdmin() override { return null_.DoNPCAdmin(); }
  int DoNPCAction() override { return null_.DoNPCAction(); }
  int npc_move(int from_province) override { return null_.npc_move(from_province); }
  int CanEnterProvince(int realm, int owner, int province) override {
    return null_.CanEnterProvince(realm, owner, province);
  }
  // Five ints in a row, with the sender before the kind. NetSession::SendRequest starts with the
  // kind and ends with the realm, so values carried from one to the other have to be reordered and
  // not passed along in place.
  void PushOthersAction(int sender, int kind, int v1, int v2, int v3) override {
    null_.PushOthersAction(sender, kind, v1, v2, v3);
  }
  int OthersActionTopRealm() override { return null_.OthersActionTopRealm(); }
  void EndOppositionWait() override { null_.EndOppositionWait(); }
  bool OpenActionMenu(int code) override { return null_.OpenActionMenu(code); }
  // Title, body and more_help are results written through pointers, and the bool is a separate
  // answer. An override that returns true should set all three, because a caller may read them on
  // the strength of that result.
  bool DomainActionHelp(int code, int* title, int* body, int* more_help) override {
    return null_.DomainActionHelp(code, title, body, more_help);
  }
  void ForceEndActionTurn() override { null_.ForceEndActionTurn(); }
  void AdvanceActionTurn() override { null_.AdvanceActionTurn(); }
  void NewGameRecords() override { null_.NewGameRecords(); }
  int SpendNPCRegency(int realm, int amount, int send) override { return null_.SpendNPCRegency(realm, amount, send); }
  int NPCActionText(int action) override { return null_.NPCActionText(action); }

 private:
  NullRealm null_;
};

// Answers for items, spells and inventories. Several methods take a character, an owner or a row
// as plain ints in differing orders, so an override is best checked against the parameter names
// here and not against a neighbouring method.
class ItemsBase : public ItemService {
 public:
  void TickTimedEffects(int32_t user) override { null_.TickTimedEffects(user); }
  void ApplyRemoteAddItem(int v1, int v2, int v3) override { null_.ApplyRemoteAddItem(v1, v2, v3); }
  void ApplyRemoteRemoveItem(int v1, int v2) override { null_.ApplyRemoteRemoveItem(v1, v2); }
  bool ValidInventoryItem(int row, int count) override { return null_.ValidInventoryItem(row, count); }
  int CatalogueThingKind(int row) override { return null_.CatalogueThingKind(row); }
  int CatalogueRowClass(int row) override { return null_.CatalogueRowClass(row); }
  bool ThingKindScores(int kind) override { return null_.ThingKindScores(kind); }
  void ForgetSpells(int character) override { null_.ForgetSpells(character); }
  bool MemorizeSpell(int character, int row) override { return null_.MemorizeSpell(character, row); }
  void EndOwnerEffects(int character) override { null_.EndOwnerEffects(character); }
  void EndAllTimedEffects() override { null_.EndAllTimedEffects(); }
  void PickUpItem(int button, int thing, int kind) override { null_.PickUpItem(button, thing, kind); }
  bool PartyHasKey(int kind) override { return null_.PartyHasKey(kind); }
  int FindQuestGuardian() override { return null_.FindQuestGuardian(); }
  int InventoryOwner() override { return null_.InventoryOwner(); }
  bool CatalogueRowExists(int row) override { return null_.CatalogueRowExists(row); }
  // One of three ways to give an item, with GiveItem and AddInventoryItem. Each goes to null_ by
  // itself, so a recorder that watches only one does not see items given by the others. The owner
  // comes first here and the row second.
  int AddCatalogueItem(int owner, int row, int count) override { return null_.AddCatalogueItem(owner, row, count); }
  // The order is turned round compared with AddCatalogueItem: row first, then owner.
  // UseCatalogueRow(12, 3) means row 12 for owner 3, while AddCatalogueItem(12, 3, 1) means owner
  // 12 and row 3; the compiler accepts either mix-up.
  void UseCatalogueRow(int row, int owner) override { null_.UseCatalogueRow(row, owner); }
  void ShowQuestVictoryPanel() override { null_.ShowQuestVictoryPanel(); }
  bool RebuildsItemEffects() override { return null_.RebuildsItemEffects(); }
  int ItemKindAllowed(int kind) override { return null_.ItemKindAllowed(kind); }
  int InventoryHasCharges(int character, int row) override { return null_.InventoryHasCharges(character, row); }
  int GetQuickSlot(int character, int slot) override { return null_.GetQuickSlot(character, slot); }
  int QuickSlotRow(int character, int slot) override { return null_.QuickSlotRow(character, slot); }
  void UseQuickSlot(int character, int slot) override { null_.UseQuickSlot(character, slot); }
  int GiveItem(int character, int row) override { return null_.GiveItem(character, row); }
  uint32_t SendItemMessage(int character, int row, int message) override {
    return null_.SendItemMessage(character, row, message);
  }
  void ClearTimedEffects() override { null_.ClearTimedEffects(); }
  void ResetRegeneration() override { null_.ResetRegeneration(); }
  void HoldTimedEffects(bool hold) override { null_.HoldTimedEffects(hold); }
  bool KeepsInventories() override { return null_.KeepsInventories(); }
  void OpenInventory(int character, int32_t character_id) override { null_.OpenInventory(character, character_id); }
  void CloseInventory(int character) override { null_.CloseInventory(character); }
  // The caller's vector is handed on by reference, so whatever is already in it is visible to the
  // implementation. An override should treat it as part of a larger output and append, unless its
  // test knows that the vector starts empty.
  void WriteInventoryBlock(int character, std::vector<uint8_t>& out) override {
    null_.WriteInventoryBlock(character, out);
  }
  // Reads from memory the caller owns, with the size as the only bound. An override that accepts a
  // block should stay within size and copy what it keeps. A test of a round trip needs
  // WriteInventoryBlock overridden with the same layout.
  bool ReadInventoryBlock(int character, const uint8_t* data, size_t size) override {
    return null_.ReadInventoryBlock(character, data, size);
  }
  int AddInventoryItem(int character, int row, int count, int broadcast) override {
    return null_.AddInventoryItem(character, row, count, broadcast);
  }
  void ShowInventory(int character) override { null_.ShowInventory(character); }
  void SetInventoryPrepMode(int on) override { null_.SetInventoryPrepMode(on); }
  void CloseInventoryScreen() override { null_.CloseInventoryScreen(); }

 private:
  NullItems null_;
};

// Answers for the menus, panels and option screens, so code that would stop for a player's choice
// can be driven by a test.
class FrontEndBase : public FrontEndScreens {
 public:
  void PlayIntro() override { null_.PlayIntro(); }
  void ShowCredits() override { null_.ShowCredits(); }
  intptr_t OpenMultiPlayerMenu() override { return null_.OpenMultiPlayerMenu(); }
  int GameDifficulty() override { return null_.GameDifficulty(); }
  void ShowSaveMessage(int text, int number) override { null_.ShowSaveMessage(text, number); }
  // The answer is a plain function pointer with no context argument, so a capturing lambda cannot
  // be passed. A recorder can store the pointer and call it later with true or false to play the
  // player's reply, which lets the test inspect the state while the question is open.
  void AskSaveQuestion(int text, void (*answer)(bool yes)) override { null_.AskSaveQuestion(text, answer); }
  void ShowLoadError(const char* line) override { null_.ShowLoadError(line); }
  void CloseSaveScreen() override { null_.CloseSaveScreen(); }
  void SaveScreenLoaded() override { null_.SaveScreenLoaded(); }
  void PlayCutScene(int n) override { null_.PlayCutScene(n); }
  void ShowKeepPlaying() override { null_.ShowKeepPlaying(); }
  void PlayBattleIntro() override { null_.PlayBattleIntro(); }
  void PlayAdventureIntro() override { null_.PlayAdventureIntro(); }
  void ShowCreditsPanel() override { null_.ShowCreditsPanel(); }
  void PlayNextIdleShow() override { null_.PlayNextIdleShow(); }
  bool ShowTutorialMenu(int start) override { return null_.ShowTutorialMenu(start); }
  void ShowHelpPanel(int title, int body, int topic) override { null_.ShowHelpPanel(title, body, topic); }
  void HideMainPanel() override { null_.HideMainPanel(); }
  void OpenLeaveGamePanel(bool then_load) override { null_.OpenLeaveGamePanel(then_load); }
  int AdventureFrequency() override { return null_.AdventureFrequency(); }
  // SiteUses and CountSiteUse meet only inside null_. To test a rule that depends on how often a
  // site was used, override both over one counter; overriding the count alone leaves the question
  // with its null answer.
  int SiteUses(int site) override { return null_.SiteUses(site); }
  void CountSiteUse(int site) override { null_.CountSiteUse(site); }
  void SetLoadingProgress(int percent) override { null_.SetLoadingProgress(percent); }
  void ShowChatBox() override { null_.ShowChatBox(); }
  void HideChatBox() override { null_.HideChatBox(); }
  void SetChatBoxPosition(int x, int y) override { null_.SetChatBoxPosition(x, y); }
  void ClearChatBox() override { null_.ClearChatBox(); }
  int ChatBoxShown() override { return null_.ChatBoxShown(); }
  int ChatBoxHeight() override { return null_.ChatBoxHeight(); }
  int BattleTutorialFlag() override { return null_.BattleTutorialFlag(); }
  void ShowBattleTutorialHint(int text) override { null_.ShowBattleTutorialHint(text); }
  int BattleSpeedOption() override { return null_.BattleSpeedOption(); }
  int BattleDifficultyOption() override { return null_.BattleDifficultyOption(); }
  // paint and finish have the same type, so exchanging them compiles, here and in ShowDefeatPanel.
  // A recorder that wants to follow the panel to its end can keep both pointers and call them
  // itself, each with two intptr_t values.
  bool ShowVictoryPanel(intptr_t (*paint)(intptr_t, intptr_t), intptr_t (*finish)(intptr_t, intptr_t)) override {
    return null_.ShowVictoryPanel(paint, finish);
  }
  bool ShowDefeatPanel(intptr_t (*paint)(intptr_t, intptr_t), intptr_t (*finish)(intptr_t, intptr_t)) override {
    return null_.ShowDefeatPanel(paint, finish);
  }

 private:
  NullFrontEnd null_;
};

// Answers for the battle side. A test that wants code to believe in a running battle overrides
// BattleActive; starting or ending a scene here does not change that answer by way of this class.
class BattlesBase : public BattleService {
 public:
  void StartTestBattle(int home_army, int enemy_army) override { null_.StartTestBattle(home_army, enemy_army); }
  bool FieldBattlesAvailable() override { return null_.FieldBattlesAvailable(); }
  int UnitTypeColumn(int type, int column) override { return null_.UnitTypeColumn(type, column); }
  // AdventureService has a method of the same name. They are separate questions in separate
  // services, so a test that offers scenarios for both battles and adventures has to override it
  // in two recorders.
  bool ScenariosAvailable() override { return null_.ScenariosAvailable(); }
  void BattleScenarioScreen() override { null_.BattleScenarioScreen(); }
  bool BattleActive() override { return null_.BattleActive(); }
  void BattleSceneStart() override { null_.BattleSceneStart(); }
  void BattleSceneEnd() override { null_.BattleSceneEnd(); }
  void BattleFrame() override { null_.BattleFrame(); }
  void MakeBattleUnits(int first_unit) override { null_.MakeBattleUnits(first_unit); }
  int BattleChoicePrompt(char terrain) override { return null_.BattleChoicePrompt(terrain); }
  void ClearBattleExceptions() override { null_.ClearBattleExceptions(); }
  // Exceptions are set one cell at a time and dropped together by ClearBattleExceptions. A
  // recorder that gathers them should override the clear too, or its list keeps cells from before
  // the clear and mixes two battles.
  void SetBattleException(int row, int column, int value) override { null_.SetBattleException(row, column, value); }
  void SetBattleMagic(int type, int result) override { null_.SetBattleMagic(type, result); }

 private:
  NullBattles null_;
};

// Answers for characters, the party, combat and the adventure's panels. Characters are named in
// three ways in the signatures, by character_id, by handle and by avatar, all of them integers, so
// passing the wrong one compiles.
class AdventuresBase : public AdventureService {
 public:
  bool AdventuresAvailable() override { return null_.AdventuresAvailable(); }
  void OpenAdventureSiteSelect() override { null_.OpenAdventureSiteSelect(); }
  bool LaunchPartyAdventure(int head, int site_realm, int tier, int party_realm, int holding) override {
    return null_.LaunchPartyAdventure(head, site_realm, tier, party_realm, holding);
  }
  bool ScenariosAvailable() override { return null_.ScenariosAvailable(); }
  void ClearScenarioSelection() override { null_.ClearScenarioSelection(); }
  void OpenAdventureScenarios() override { null_.OpenAdventureScenarios(); }
  void InitCharacters() override { null_.InitCharacters(); }
  void LoadCharactersFromFiles() override { null_.LoadCharactersFromFiles(); }
  int ClassNameTextId(int class_number) override { return null_.ClassNameTextId(class_number); }
  // Takes an id and an avatar, while ReleaseCharacter and CharacterRecordBytes take a handle. A
  // recorder that makes up handles here should override those two as well, so that its numbers are
  // not handed to null_.
  int LoadStats(int32_t character_id, int avatar) override { return null_.LoadStats(character_id, avatar); }
  void ReleaseCharacter(int handle) override { null_.ReleaseCharacter(handle); }
  // Returns a bare pointer without a size or a transfer of ownership. An override should point at
  // storage that outlives the caller's use, such as a member of the recorder, and not at a local
  // array.
  uint8_t* CharacterRecordBytes(int handle) override { return null_.CharacterRecordBytes(handle); }
  int CharacterThingType(int32_t character_id) override { return null_.CharacterThingType(character_id); }
  void FillSpellSlots(int character) override { null_.FillSpellSlots(character); }
  int HomeRegentCharacter() override { return null_.HomeRegentCharacter(); }
  int CurrentHitPoints(int character) override { return null_.CurrentHitPoints(character); }
  int CharacterAvatar(int character) override { return null_.CharacterAvatar(character); }
  int SavingThrow(int character, int save_type, int modifier) override {
    return null_.SavingThrow(character, save_type, modifier);
  }
  int RollMeleeDamage(int attacker, int target, int target_kind) override {
    return null_.RollMeleeDamage(attacker, target, target_kind);
  }
  // Both ends of the range are returned through pointers, the minimum first. RollMeleeDamage is
  // forwarded separately, so a recorder with a fixed roll should give a range that contains it if
  // the code under test compares them.
  void MeleeDamageRange(int attacker, int target, int target_kind, int* minimum, int* maximum) override {
    null_.MeleeDamageRange(attacker, target, target_kind, minimum, maximum);
  }
  // The third argument is the kind of the source, whereas in RollMeleeDamage and MeleeDamageRange
  // it is the kind of the target. The first two, attacker and target, keep their places, which
  // makes the difference easy to miss.
  int ApplyTypedDamage(int attacker, int target, int source_kind, int32_t damage) override {
    return null_.ApplyTypedDamage(attacker, target, source_kind, damage);
  }
  void GainExperience(int character, int32_t points, bool allow_level) override {
    null_.GainExperience(character, points, allow_level);
  }
  int CasterClassIndex(int character, int kind) override { return null_.CasterClassIndex(character, kind); }
  int SpellSlots(int character, int kind, int spell_level) override {
    return null_.SpellSlots(character, kind, spell_level);
  }
  int CountMemorizedSpells(int character, int kind, int spell_level) override {
    return null_.CountMemorizedSpells(character, kind, spell_level);
  }
  bool CanMemorizeSpell(int character, int row) override { return null_.CanMemorizeSpell(character, row); }
  WeaponTableEntry WeaponTable(int weapon_type) override { return null_.WeaponTable(weapon_type); }
  void EndAdventure(int flag) override { null_.EndAdventure(flag); }
  int CreateCombatRecord() override { return null_.CreateCombatRecord(); }
  void FreeCombatRecord() override { null_.FreeCombatRecord(); }
  void BeginCombatPhase() override { null_.BeginCombatPhase(); }
  void EndCombatPhase() override { null_.EndCombatPhase(); }
  void CombatPhaseFrame() override { null_.CombatPhaseFrame(); }
  void HoldCombatTimers() override { null_.HoldCombatTimers(); }
  void EnterCombatIfHostiles() override { null_.EnterCombatIfHostiles(); }
  void PartyExploreFrame() override { null_.PartyExploreFrame(); }
  void CreatePartyTrail() override { null_.CreatePartyTrail(); }
  void FreePartyTrail() override { null_.FreePartyTrail(); }
  void StepPartyTrail() override { null_.StepPartyTrail(); }
  void SettlePartyUnits(int first_unit) override { null_.SettlePartyUnits(first_unit); }
  bool AnyPartyMemberActive() override { return null_.AnyPartyMemberActive(); }
  void AdventureKey(int which) override { null_.AdventureKey(which); }
  // The bool and the membership written through joined are two results. An override that returns
  // true should also fill joined when the caller gave a pointer, because this class writes nothing
  // into it.
  bool AddPartyMember(int avatar, int thing, bool flying, PartyMembership* joined) override {
    return null_.AddPartyMember(avatar, thing, flying, joined);
  }
  bool RemovePartyMember(int avatar) override { return null_.RemovePartyMember(avatar); }
  bool PartyTrailStep(int step, PartyTrailPose* pose) override { return null_.PartyTrailStep(step, pose); }
  int PartyMemberHandle(int slot) override { return null_.PartyMemberHandle(slot); }
  int PartyLeaderHandle() override { return null_.PartyLeaderHandle(); }
  int AdventureSiteRealm() override { return null_.AdventureSiteRealm(); }
  void QuestItemTaken() override { null_.QuestItemTaken(); }
  int PartyCarriesThing(int kind) override { return null_.PartyCarriesThing(kind); }
  void ShowNotePanel(int text) override { null_.ShowNotePanel(text); }
  void SetCombatOptions(int combat_mode, int speed, int manual, int percent) override {
    null_.SetCombatOptions(combat_mode, speed, manual, percent);
  }
  void SetCombatMenuOn(int on) override { null_.SetCombatMenuOn(on); }
  int IsCombatMenuOn() override { return null_.IsCombatMenuOn(); }
  bool UseMemberQuickSlot(int avatar, int slot) override { return null_.UseMemberQuickSlot(avatar, slot); }
  // Returns a vector by value, so a recorder can hand back a list built on the spot and the caller
  // may change its copy without affecting the next answer.
  std::vector<int> PartyCandidates(bool from_home) override { return null_.PartyCandidates(from_home); }

 private:
  NullAdventures null_;
};

// Answers for avatars. Setters and getters such as JoinParty, KillAvatar and AvatarState are tied
// together only as far as null_ ties them, so a recorder that keeps avatars alive or dead has to
// override the questions along with the actions.
class ActorsBase : public ActorService {
 public:
  // The spec is a reference to the caller's object; copy it to compare it after the call. The int
  // returned is the avatar number used by the other methods, so distinct results are needed when a
  // test creates more than one and tells them apart.
  int CreateAvatar(const AvatarSpec& a0) override { return null_.CreateAvatar(a0); }
  void SetAvatarValues(int avatar, int32_t a, int32_t b) override { null_.SetAvatarValues(avatar, a, b); }
  // The caller's stream is shared, not reopened, so an override that reads from it moves the
  // position for whatever the caller reads next. One that answers without reading leaves the
  // path's data in front of that next read.
  int ReadPatrolPath(int avatar, FILE* stream) override { return null_.ReadPatrolPath(avatar, stream); }
  void RunAvatarThink(int avatar, int code) override { null_.RunAvatarThink(avatar, code); }
  void DestroyAvatar(int avatar) override { null_.DestroyAvatar(avatar); }
  // The table belongs to the caller and count is its only bound. With a count of 0 an override
  // should not touch the table.
  void TickSceneAvatars(const int16_t* table, int count) override { null_.TickSceneAvatars(table, count); }
  int AvatarState(int avatar) override { return null_.AvatarState(avatar); }
  int AvatarSavedState(int avatar) override { return null_.AvatarSavedState(avatar); }
  int AvatarBodyThing(int avatar) override { return null_.AvatarBodyThing(avatar); }
  bool AvatarActive(int avatar) override { return null_.AvatarActive(avatar); }
  void PickAvatar(int avatar, int button) override { null_.PickAvatar(avatar, button); }
  void JoinParty(int avatar, bool leader) override { null_.JoinParty(avatar, leader); }
  void KillAvatar(int avatar, int killer) override { null_.KillAvatar(avatar, killer); }
  void PacifyAvatar(int avatar) override { null_.PacifyAvatar(avatar); }
  int AvatarCharacter(int avatar) override { return null_.AvatarCharacter(avatar); }
  int AvatarTarget(int avatar) override { return null_.AvatarTarget(avatar); }
  bool AvatarEffectFlag(int avatar, int flag) override { return null_.AvatarEffectFlag(avatar, flag); }
  void SetAvatarEffectFlag(int avatar, int flag, bool on) override { null_.SetAvatarEffectFlag(avatar, flag, on); }
  void SetAvatarDamage(int avatar, int32_t damage) override { null_.SetAvatarDamage(avatar, damage); }
  // Has no target; AvatarMissileImpact takes one as its second argument, before the kind. A
  // recorder that logs both in the same columns has to leave the target empty here, or a kind ends
  // up under the target.
  void SpawnAvatarMissile(int avatar, int kind, int32_t damage) override {
    null_.SpawnAvatarMissile(avatar, kind, damage);
  }
  void DisableAvatar(int avatar) override { null_.DisableAvatar(avatar); }
  bool AvatarBeyondRevival(int avatar) override { return null_.AvatarBeyondRevival(avatar); }
  void ReviveAvatar(int avatar, int think_state, bool clear_fall) override {
    null_.ReviveAvatar(avatar, think_state, clear_fall);
  }
  void AvatarMissileImpact(int avatar, int target, int kind, int32_t damage) override {
    null_.AvatarMissileImpact(avatar, target, kind, damage);
  }
  int AvatarBehaviourType(int avatar) override { return null_.AvatarBehaviourType(avatar); }
  void RestoreAvatarBehaviour(int avatar, int type) override { null_.RestoreAvatarBehaviour(avatar, type); }

 private:
  // Private as in the other bases, so an override that wants the null answer calls the base method
  // by its qualified name, for example ActorsBase::AvatarState(avatar).
  NullActors null_;
};

}  // namespace testkit
