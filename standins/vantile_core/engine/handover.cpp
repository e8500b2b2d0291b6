/*
 * Carries the transport server and the account object out of creation and gives them back at most
 * once. Each field is exchanged to null before use, so a moved-from or already emptied Handover
 * does nothing on a later give_back or on destruction.
 */
#include "engine/handover.h"

#include <thread>
#include <utility>

#include "vantile_wirl.h"

namespace vantile_core::engine {

Handover::Handover(Handover&& other) noexcept
    : account_(std::exchange(other.account_, nullptr)),
      release_(std::exchange(other.release_, nullptr)),
      server_(std::exchange(other.server_, nullptr)) {}

Handover::~Handover() { give_back(); }

void Handover::give_back() {
  // The server is freed before the account is released.
  if (void* server = std::exchange(server_, nullptr)) {
    wirl_server_free(static_cast<WirlServer*>(server));
  }
  void* account = std::exchange(account_, nullptr);
  VantileReleaseFunction release = std::exchange(release_, nullptr);
  // Without a release function the account is not released at all.
  if (account != nullptr && release != nullptr) release(account);
}

void Handover::give_back_on_own_thread() {
  // The thread captures this, and join waits for it, so the object outlives the thread's use of
  // it.
  std::thread([this] { give_back(); }).join();
}

}  // namespace vantile_core::engine
