/*
 * Keeps a fixed queue of packed events and turns them into text through a table of kinds. Posting
 * checks the arguments, then merges with a matching entry at or after the mark or appends a new
 * one; events for another player's realm travel as a request and are posted on that machine. An
 * entry's dialog state is 0 for none, 1 for waiting and 2 for shown: ShowNextDomainEvent moves 1
 * to 2 and DropShownEvents removes the 2s. CompactEventQueue drops what lies before the mark and
 * puts the mark behind the rest, so later posts no longer merge with those.
 */
#include "gamestate/events.h"

#include <algorithm>

#include <cstring>

#include "gamestate/admin.h"
#include "gamestate/records.h"
#include "gamestate/world.h"
#include "platform/safe_format.h"
#include "platform/strtable.h"
#include "platform/services/net_session.h"
#include "platform/services/domain_screen.h"

DomainEventQueueRecord DomainEventQueue;

// Arguments are the advisor number, the kinds of the three event arguments, the main text and four
// further texts. K1 and K2 fill the further texts an entry lacks with 21.
#define K(adv, a, b, c, text, f1, f2, f3, f4) \
  {                                           \
    adv, {a, b, c}, text, { f1, f2, f3, f4 }  \
  }
#define K1(adv, a, b, c, text) K(adv, a, b, c, text, 21, 21, 21, 21)
#define K2(adv, a, b, c, text, f1) K(adv, a, b, c, text, f1, 21, 21, 21)
// An entry's position is its event kind, so entries must not be moved or removed. The three
// argument kinds select the cases of EventArgText. The hundreds digit of the advisor number goes
// to the event dialog: 236 gives 2, 99 gives 0.
const DomainEventKind DomainEventKinds[EVENT_KIND_COUNT] = {
    K(0, 0, 0, 0, 21, 21, 21, 21, 21),
    K(1, 0, 0, 0, 21, 21, 21, 21, 21),
    K(102, 4, 0, 0, 3001, 3001, 21, 21, 21),
    K(103, 3, 0, 0, 3002, 3003, 3004, 3005, 3000),
    K(104, 3, 0, 0, 3006, 3007, 3008, 3009, 3010),
    K(105, 3, 0, 0, 3011, 3012, 3013, 3014, 3015),
    K(6, 3, 4, 0, 3016, 3017, 3018, 3019, 3020),
    K(7, 4, 5, 3, 3021, 3022, 3023, 3024, 3025),
    K(108, 4, 3, 0, 3026, 3027, 3028, 3029, 3030),
    K(109, 3, 0, 0, 3031, 3032, 3033, 3034, 3035),
    K(10, 3, 6, 0, 3036, 3037, 3038, 3039, 3000),
    K(11, 5, 3, 6, 3040, 3041, 3042, 3043, 3000),
    K(12, 3, 0, 0, 3044, 3045, 3046, 3047, 3048),
    K(13, 5, 3, 0, 3049, 3050, 3051, 3052, 3053),
    K(114, 8, 3, 9, 3054, 3055, 3056, 3057, 3000),
    K(115, 3, 0, 0, 3058, 3059, 3060, 3061, 3062),
    K(116, 10, 3, 0, 3063, 3064, 3065, 3066, 3000),
    K(17, 5, 3, 4, 3067, 3068, 3069, 3070, 3000),
    K(18, 5, 3, 4, 3071, 3072, 3073, 3074, 3000),
    K(19, 6, 3, 0, 3075, 3076, 3077, 3078, 3000),
    K(120, 4, 5, 3, 3079, 3080, 3081, 3082, 3000),
    K(121, 3, 0, 0, 3083, 3084, 3085, 3086, 3087),
    K(22, 3, 3, 0, 3088, 3089, 3090, 3091, 3092),
    K(23, 3, 3, 0, 3093, 3094, 3095, 3096, 3000),
    K(24, 3, 3, 0, 3097, 3098, 3099, 3100, 3101),
    K(225, 3, 3, 0, 3102, 3103, 3104, 3105, 3000),
    K(226, 3, 3, 0, 3106, 3107, 3108, 3109, 3110),
    K(127, 3, 0, 0, 3111, 3112, 3113, 3114, 3000),
    K1(128, 1, 0, 0, 3115),
    K1(29, 3, 0, 0, 3116),
    K1(30, 0, 0, 0, 3117),
    K1(131, 6, 0, 0, 3118),
    K1(76, 6, 0, 0, 3119),
    K1(77, 0, 0, 0, 3120),
    K1(78, 10, 0, 0, 3121),
    K1(79, 0, 0, 0, 3122),
    K(236, 8, 3, 6, 3123, 3124, 3125, 3126, 3000),
    K(237, 8, 3, 9, 3127, 3128, 3129, 3130, 3000),
    K(238, 3, 0, 0, 3131, 3132, 3133, 3134, 3000),
    K(239, 6, 3, 0, 3135, 3136, 3137, 3138, 3000),
    K(240, 3, 0, 0, 3139, 3140, 3141, 3142, 3000),
    K(241, 3, 6, 0, 3143, 3144, 3145, 3146, 3000),
    K(242, 6, 3, 0, 3147, 3148, 3149, 3150, 3000),
    K(243, 3, 3, 0, 3151, 3152, 3153, 3154, 3000),
    K(244, 3, 0, 0, 3155, 3156, 3157, 3158, 3000),
    K(245, 3, 0, 0, 3159, 3160, 3161, 3162, 3000),
    K(246, 3, 0, 0, 3163, 3164, 3165, 3166, 3000),
    K(247, 3, 0, 0, 3167, 3168, 3169, 3170, 3000),
    K(248, 6, 3, 0, 3171, 3172, 3173, 3174, 3175),
    K(249, 3, 0, 0, 3176, 3177, 3178, 3179, 3000),
    K1(50, 6, 0, 0, 3209),
    K1(51, 6, 0, 0, 3210),
    K1(52, 6, 0, 0, 3211),
    K(253, 3, 0, 0, 3180, 3181, 3182, 3183, 3000),
    K(254, 3, 6, 0, 3184, 3185, 3186, 3187, 3000),
    K1(99, 6, 3, 0, 3188),
    K1(156, 4, 0, 0, 3190),
    K1(157, 4, 0, 0, 3191),
    K1(58, 3, 0, 0, 3192),
    K2(159, 4, 0, 0, 3193, 3193),
    K2(160, 4, 11, 4, 3194, 3194),
    K2(161, 4, 3, 0, 3195, 3195),
    K2(162, 4, 11, 4, 3196, 3195),
    K2(7, 4, 3, 6, 3197, 3197),
    K2(8, 4, 3, 9, 3198, 3198),
    K2(9, 4, 3, 0, 3199, 3199),
    K2(10, 4, 3, 0, 3200, 3200),
    K2(11, 4, 3, 6, 3201, 3201),
    K2(12, 4, 3, 0, 3202, 3202),
    K2(13, 4, 3, 3, 3203, 3203),
    K2(14, 4, 3, 0, 3204, 3204),
    K2(15, 4, 3, 0, 3205, 3205),
    K2(16, 4, 3, 0, 3206, 3206),
    K2(173, 4, 3, 0, 3189, 3189),
    K2(174, 4, 5, 3, 3207, 3207),
    K2(175, 11, 4, 4, 3208, 3208),
    K1(76, 0, 0, 0, 4530),
    K1(77, 1, 0, 0, 4548),
    K2(178, 4, 0, 0, 4557, 4557),
    K2(79, 4, 5, 3, 4559, 4559),
    K2(180, 4, 0, 0, 4560, 4560),
};
#undef K
#undef K1
#undef K2

namespace {

// The largest value an argument of the kind may carry (beyond the field
// widths of the entry): realms stop at 51, units below MAX_UNITS.
int arg_limit(int arg_kind, int field_max) {
  switch (arg_kind) {
    // Realms and units index their tables when the text is built, so they need a tighter limit
    // than the bits that store them.
    case 4: return EVENT_REALM_MAX;
    case 10: return MAX_UNITS - 1;
    default: return field_max;
  }
}

bool args_fit(int kind, int a1, int a2, int v) {
  const DomainEventKind& k = DomainEventKinds[kind];
  // 1023 and 255 are the largest values of the ten-bit and eight-bit fields in DomainEvent.
  // Without this check set() would mask the excess away, and a second argument of 256 would be
  // stored as 0.
  return a1 >= 0 && a1 <= arg_limit(k.arg_kind[0], 1023) && a2 >= 0 && a2 <= arg_limit(k.arg_kind[1], 255) && v >= 0 &&
         v <= arg_limit(k.arg_kind[2], 255);
}

std::string text_of(int id) {
  const char* s = GetString(id);
  return s ? s : "";
}

}  // namespace

int PostDomainEvent(int kind, int a1, int a2, int v) {
  const bool dialog = kind >= EVENT_DIALOG_FLAG;
  // A kind from 1024 up also asks for the dialog: 1085 is kind 61 with dialog state 1.
  if (dialog) kind -= EVENT_DIALOG_FLAG;
  if (kind < 0 || kind >= EVENT_KIND_COUNT || !args_fit(kind, a1, a2, v)) return -1;
  DomainEventQueueRecord& q = DomainEventQueue;
  const DomainEventKind& k = DomainEventKinds[kind];
  // Kind 16 is never merged; each post gets its own entry.
  if (kind != 16) {
    // Starts at the mark, so entries from before it are not changed by new posts.
    for (int i = q.mark; i < q.count; ++i) {
      DomainEvent& e = q.entries[i];
      if (static_cast<int>(e.kind()) != kind || static_cast<int>(e.arg1()) != a1) continue;
      // Arguments of kind 6 and, for the value, also 9 are amounts, so a difference there updates
      // the entry instead of adding another. Kind 10 posted for one province with 3 and then 5
      // leaves a single entry with 5.
      if (static_cast<int>(e.arg2()) != a2 && k.arg_kind[1] != 6) continue;
      if (static_cast<int>(e.value()) != v && k.arg_kind[2] != 6 && k.arg_kind[2] != 9) continue;
      e.set(kind, a1, a2, v);
      // A merge can raise the dialog state but not lower it: a plain repeat keeps a waiting
      // dialog, and a repeat with the flag makes a shown event wait again.
      if (dialog) e.set_dialog(1);
      return i;
    }
  }
  if (q.count >= EVENT_QUEUE_SIZE) return -1;
  DomainEvent& e = q.entries[q.count];
  e = DomainEvent{};
  e.set(kind, a1, a2, v);
  e.set_dialog(dialog ? 1 : 0);
  return q.count++;
}

// Tells realm r's player, wherever that is: in the local queue for the home realm, by request for
// another machine's realm. Realms run by the computer are told nothing.
void PostRealmEvent(int r, int kind, int a1, int a2, int v) {
  // Realm 0 is nobody's: with no realm played (HomeRealm 0) nothing is told.
  if (r < 1) return;
  if (r == HomeRealm) {
    PostDomainEvent(kind, a1, a2, v);
    return;
  }
  if (r < 0 || r >= REALM_COUNT) return;
  // The added 1024 marks the request as an event and is taken off by DispatchRealmRequest, so a
  // dialog flag already in the kind survives: 1080 travels as 2104 and is posted as 1080. The 0
  // after v keeps it from being read as an opposed action.
  if (net_session().IsMultiPlayerGame() && net_session().IsNetworkRealm(r))
    net_session().SendRequest(kind + EVENT_DIALOG_FLAG, a1, a2, v, 0, r);
}

// Unlike PostRealmEvent, sends nothing: an event of another realm is dropped.
void PostEventIfHome(int r, int kind, int a1, int a2, int v) {
  if (r >= 1 && r == HomeRealm) PostDomainEvent(kind, a1, a2, v);
}

void CompactEventQueue() {
  DomainEventQueueRecord& q = DomainEventQueue;
  // The mark is held to 0..count, as it sets the size and source of the move below. With count 10
  // and mark 6, entries 6 to 9 move to 0 to 3, and count and mark both become 4.
  const int mark = q.mark < 0 ? 0 : (q.mark > q.count ? q.count : q.mark);
  const int kept = q.count - mark;
  // The two ranges may overlap, so this cannot be memcpy.
  std::memmove(q.entries, q.entries + mark, sizeof(DomainEvent) * static_cast<size_t>(kept));
  for (int i = kept; i < EVENT_QUEUE_SIZE; ++i) q.entries[i] = DomainEvent{};
  q.count = static_cast<int16_t>(kept);
  q.mark = static_cast<int16_t>(kept);
}

void DropShownEvents() {
  DomainEventQueueRecord& q = DomainEventQueue;
  const int count = std::clamp<int>(q.count, 0, EVENT_QUEUE_SIZE);
  int kept = 0, mark = 0;
  for (int i = 0; i < count; ++i) {
    if (q.entries[i].dialog() == 2) continue;
    // Counts the kept entries that stood before the old mark. With entries shown, A, shown, B and
    // mark 2, A and B remain and the mark becomes 1, still just before B.
    if (i < q.mark) ++mark;
    q.entries[kept++] = q.entries[i];
  }
  for (int i = kept; i < EVENT_QUEUE_SIZE; ++i) q.entries[i] = DomainEvent{};
  q.count = static_cast<int16_t>(kept);
  q.mark = static_cast<int16_t>(mark);
}

void ClearEventQueue() { DomainEventQueue = DomainEventQueueRecord{}; }

// An argument outside its range falls back to entry 0, or to the digit 0, so that no table is read
// out of bounds.
std::string EventArgText(int kind, int a) {
  switch (kind) {
    case 1:
      // The regent's own name, or else the name of its character's kind.
      return RegentName(a >= 0 && a < REGENT_COUNT ? a : 0);
    case 2: {
      if (a < 0 || a >= HOLDING_COUNT) a = 0;
      if (a > 63) a = 63;
      const char* s = PlaceNameText(static_cast<int>(places[a].key()));
      return s ? s : "";
    }
    case 3: {
      if (a < 0 || a > LAST_PROVINCE) a = 0;
      const char* s = GameNameText(province[a].name);
      return s ? s : "";
    }
    case 4: {
      if (a < 0 || a > EVENT_REALM_MAX) a = 0;
      const char* s = GetString(realm[a].name);
      return s ? s : "";
    }
    case 5: return text_of(3725 + (a >= 0 && a <= 4 ? a : 0));
    case 6: return std::string(1, static_cast<char>('0' + (a >= 0 && a <= 9 ? a : 0)));
    case 7: return text_of(3730 + (a >= 0 && a <= 9 ? a : 0));
    case 8: return text_of(a == 0 ? 3755 : 3754);
    case 9: return text_of(3740 + (a >= 0 && a <= 3 ? a : 0));
    case 10: {
      if (a < 0 || a > MAX_UNITS - 1) a = 0;
      // Icons count from 1, so icon 1 takes text 3867; a unit with icon 0 gets an empty text.
      const int icon = static_cast<int>(units[a].Icon());
      return icon >= 1 ? text_of(3867 + icon - 1) : "";
    }
    case 11: {
      // A table because the ids are not consecutive: 3745 is skipped.
      static const int texts[5] = {3744, 3746, 3747, 3748, 3749};
      return text_of(texts[a >= 0 && a <= 4 ? a : 0]);
    }
    default: return "";
  }
}

std::string DomainEventText(int i) {
  if (i < 0 || i >= DomainEventQueue.count || i >= EVENT_QUEUE_SIZE) return "";
  const DomainEvent& e = DomainEventQueue.entries[i];
  const int kind = static_cast<int>(e.kind());
  if (kind >= EVENT_KIND_COUNT) return "";
  const DomainEventKind& k = DomainEventKinds[kind];
  std::string args[3] = {EventArgText(k.arg_kind[0], static_cast<int>(e.arg1())),
                         EventArgText(k.arg_kind[1], static_cast<int>(e.arg2())),
                         EventArgText(k.arg_kind[2], static_cast<int>(e.value()))};
  // Each argument is cut to 79 characters, one less than EVENT_ARG_TEXT_SIZE, before it goes into
  // the format.
  for (std::string& a : args)
    if (a.size() > EVENT_ARG_TEXT_SIZE - 1) a.resize(EVENT_ARG_TEXT_SIZE - 1);
  const std::string format = text_of(k.text);
  return dv::SafeFormat(format, {args[0], args[1], args[2]});
}

bool ShowNextDomainEvent() {
  DomainEventQueueRecord& q = DomainEventQueue;
  for (int i = 0; i < q.count && i < EVENT_QUEUE_SIZE; ++i) {
    DomainEvent& e = q.entries[i];
    if (e.dialog() != 1) continue;
    // Marked as shown before the dialog opens, so a call made meanwhile takes the next waiting
    // event and not this one again. Call repeatedly to work through the queue.
    e.set_dialog(2);
    const int kind = static_cast<int>(e.kind());
    const int advisor = kind < EVENT_KIND_COUNT ? (DomainEventKinds[kind].advisor / 100) % 10 : 0;
    domain_screen().OpenEventDialog(i, advisor);
    return true;
  }
  return false;
}
