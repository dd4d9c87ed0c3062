// The domain event queue: what happens to the home realm during a domain
// turn, noted as small events for the turn report, the advisors and the
// event dialog.
#pragma once
#include <cstdint>
#include <string>

constexpr int EVENT_QUEUE_SIZE = 99;
constexpr int EVENT_KIND_COUNT = 81;
constexpr int EVENT_DIALOG_FLAG = 1024;  // kind + 1024: also shown in the event dialog
constexpr int EVENT_REALM_MAX = 51;      // largest realm an event argument may name
constexpr int EVENT_ARG_TEXT_SIZE = 80;

struct DomainEvent {
  uint32_t w0 = 0;
  uint32_t w1 = 0;
  uint32_t kind() const { return w0 & 0x3FF; }
  uint32_t arg1() const { return (w0 >> 10) & 0x3FF; }
  uint32_t arg2() const { return (w0 >> 20) & 0xFF; }
  uint32_t value() const { return w1 & 0xFF; }
  uint32_t dialog() const { return (w1 >> 8) & 3; }
  void set(int kind, int a1, int a2, int v) {
    w0 = (uint32_t(kind) & 0x3FF) | ((uint32_t(a1) & 0x3FF) << 10) | ((uint32_t(a2) & 0xFF) << 20);
    w1 = (w1 & ~0xFFu) | (uint32_t(v) & 0xFF);
  }
  void set_dialog(int state) { w1 = (w1 & ~0x300u) | ((uint32_t(state) & 3) << 8); }
};
static_assert(sizeof(DomainEvent) == 8);

struct DomainEventQueueRecord {
  DomainEvent entries[EVENT_QUEUE_SIZE];
  int16_t count = 0;
  int16_t mark = 0;
};
extern DomainEventQueueRecord DomainEventQueue;

struct DomainEventKind {
  uint8_t advisor;
  uint8_t arg_kind[3];  // first argument, second argument, value
  int32_t text;
  int32_t further[4];
};
extern const DomainEventKind DomainEventKinds[EVENT_KIND_COUNT];

// Queues an event for the home realm (merging it with an equal one posted
// since the last report). Kinds out of the table and arguments out of their
// fields are refused; a full queue drops the new event. Returns the entry
// used, or -1 when the event was dropped.
int PostDomainEvent(int kind, int a1, int a2, int value);
void PostRealmEvent(int realm, int kind, int a1, int a2, int value);
void PostEventIfHome(int realm, int kind, int a1, int a2, int value);
void CompactEventQueue();
// Removes the events the dialog has shown, keeping the others in order (and
// the mark before the same events as before).
void DropShownEvents();
void ClearEventQueue();

// The text of an argument of the given kind.
std::string EventArgText(int kind, int a);
// The text of entry i: its kind's event text with the three arguments,
// filled by the safe formatter (the text is never a printf format).
std::string DomainEventText(int i);

// What the event dialog needs of the domain screen.
// Shows the first event waiting for the dialog; false when none waits.
bool ShowNextDomainEvent();
