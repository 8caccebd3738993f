// The threads that compress a build's chunks: a fixed set of workers,
// each taking the oldest task not yet started. The caller hands out tasks
// and waits for each in turn; with one thread there are no workers, and a
// task runs on the caller when it is waited for, so a build on one thread
// compresses exactly as it reads and writes.
//
// Workers start with the caught signals held back (caught_signals.h), for
// their whole life: a signal that ends the build is taken by the main
// thread, whose holding them while it writes the temporary's record or
// moves the output into place then covers the whole process.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// One task: run once, by a worker or by the thread that waits for it.
struct PoolTask {
  std::function<void()> run;
  bool done = false;
};

class WorkerPool {
 public:
  // threads: those the build may use; 1 starts none.
  explicit WorkerPool(unsigned threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues task, which must stay where it is until it is done.
  void Submit(PoolTask* task);
  // Returns once task has run. Tasks are waited for in the order given.
  void Wait(PoolTask* task);
  // Lets the tasks that have started finish, drops the others, and ends
  // the workers; the destructor stops a pool that is still running.
  void Stop();

 private:
  void Work();

  std::vector<std::thread> workers_;
  std::deque<PoolTask*> queue_;   // submitted, not yet started
  std::mutex mutex_;
  std::condition_variable started_;    // a task was queued, or the pool is ending
  std::condition_variable finished_;   // a task is done
  bool ending_ = false;
};

// The threads of this machine the process may run on, at least 1.
unsigned AvailableThreads();
