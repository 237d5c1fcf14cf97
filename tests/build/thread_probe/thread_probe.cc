/*
 * Exits with 0 once an empty thread has started and joined.
 */
#include <thread>

int main() {
  std::thread worker([] {});
  worker.join();
  return 0;
}
