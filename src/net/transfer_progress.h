// The picture shown while the master's saved game travels: a panel with
// "Sending"/"Receiving" and a sword that brightens from the left.
#pragma once
#include <cstdint>

// The transport's progress callback (block of count).
void TransferProgressCallback(int32_t block, int32_t count);
// Whether this machine sends (the master: text 83) or receives (text 82).
void SetTransferProgressSender(bool master);
