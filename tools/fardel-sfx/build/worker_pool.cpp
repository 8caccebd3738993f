// The build's worker threads (see worker_pool.h).
#include "tools/fardel-sfx/build/worker_pool.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include "tools/fardel-sfx/shared/caught_signals.h"

namespace {

// A worker's life: the oldest task not yet started, until the pool ends.
void PoolWork(WorkerPool& pool) {
  std::unique_lock<std::mutex> lock(pool.mutex);
  for (;;) {
    pool.started.wait(lock, [&pool] { return pool.ending || !pool.queue.empty(); });
    if (pool.ending) return;   // tasks not started by now are not waited for
    PoolTask* task = pool.queue.front();
    pool.queue.pop_front();
    lock.unlock();
    task->run();
    lock.lock();
    task->done = true;
    pool.finished.notify_all();
  }
}

}  // namespace

void StartPool(WorkerPool& pool, unsigned threads) {
  if (threads <= 1) return;
  // A new thread starts with its creator's signal mask.
  sigset_t caught = CaughtSignals(), before;
  pthread_sigmask(SIG_BLOCK, &caught, &before);
  for (unsigned index = 0; index < threads; ++index) pool.workers.emplace_back([&pool] { PoolWork(pool); });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void StopPool(WorkerPool& pool) {
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.ending = true;
    pool.queue.clear();
  }
  pool.started.notify_all();
  for (std::thread& worker : pool.workers) worker.join();
  pool.workers.clear();
}

void PoolSubmit(WorkerPool& pool, PoolTask* task) {
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.queue.push_back(task);
  }
  if (!pool.workers.empty()) pool.started.notify_one();
}

void PoolWait(WorkerPool& pool, PoolTask* task) {
  std::unique_lock<std::mutex> lock(pool.mutex);
  if (pool.workers.empty()) {
    // The caller runs the queue up to its task, oldest first.
    while (!task->done) {
      PoolTask* next = pool.queue.front();
      pool.queue.pop_front();
      next->run();
      next->done = true;
    }
    return;
  }
  pool.finished.wait(lock, [task] { return task->done; });
}

unsigned AvailableThreads() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return unsigned(CPU_COUNT(&set));
  unsigned reported = std::thread::hardware_concurrency();
  return reported > 0 ? reported : 1;
}
