#include "check/device_turns.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

void WaitUntilWaiting(DeviceTurns& turns, uint64_t device, int count) {
  while (turns.Waiting(device) != count) std::this_thread::yield();
}

// A turn given back passes to the check that asked first; a device nobody
// reads is had at once, also while another device's turn is held.
TEST(DeviceTurns, PassInTheOrderAskedAndDevicesGoSideBySide) {
  DeviceTurns turns;
  std::mutex orderLock;
  std::vector<int> order;
  std::vector<std::thread> waiting;
  {
    DeviceTurns::Turn held(turns, 1);
    for (int check = 0; check < 4; ++check) {
      waiting.emplace_back([&, check] {
        DeviceTurns::Turn turn(turns, 1);
        std::lock_guard<std::mutex> lock(orderLock);
        order.push_back(check);
      });
      WaitUntilWaiting(turns, 1, check + 1);
    }
    DeviceTurns::Turn other(turns, 2);
    EXPECT_EQ(turns.Waiting(2), 0);
  }
  for (std::thread& thread : waiting) thread.join();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(turns.Waiting(1), 0);
}

}  // namespace
