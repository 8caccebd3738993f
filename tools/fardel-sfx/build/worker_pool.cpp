// The build's worker threads (see worker_pool.h).
#include "tools/fardel-sfx/build/worker_pool.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include "tools/fardel-sfx/shared/caught_signals.h"

WorkerPool::WorkerPool(unsigned threads) {
  if (threads <= 1) return;
  // A new thread starts with its creator's signal mask.
  sigset_t caught = CaughtSignals(), before;
  pthread_sigmask(SIG_BLOCK, &caught, &before);
  for (unsigned index = 0; index < threads; ++index) workers_.emplace_back([this] { Work(); });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

WorkerPool::~WorkerPool() { Stop(); }

void WorkerPool::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
    queue_.clear();
  }
  started_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

void WorkerPool::Submit(PoolTask* task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(task);
  }
  if (!workers_.empty()) started_.notify_one();
}

void WorkerPool::Wait(PoolTask* task) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (workers_.empty()) {
    // The caller runs the queue up to its task, oldest first.
    while (!task->done) {
      PoolTask* next = queue_.front();
      queue_.pop_front();
      next->run();
      next->done = true;
    }
    return;
  }
  finished_.wait(lock, [task] { return task->done; });
}

void WorkerPool::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    started_.wait(lock, [this] { return ending_ || !queue_.empty(); });
    if (ending_) return;   // tasks not started by now are not waited for
    PoolTask* task = queue_.front();
    queue_.pop_front();
    lock.unlock();
    task->run();
    lock.lock();
    task->done = true;
    finished_.notify_all();
  }
}

unsigned AvailableThreads() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return unsigned(CPU_COUNT(&set));
  unsigned reported = std::thread::hardware_concurrency();
  return reported > 0 ? reported : 1;
}
