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

// The workers and the tasks queued for them. A pool must stay where it is
// from StartPool to StopPool: its workers point at it.
struct WorkerPool {
  std::vector<std::thread> workers;   // none when the build runs on one thread
  std::deque<PoolTask*> queue;        // submitted, not yet started
  std::mutex mutex;                   // guards the queue, ending and the tasks' done
  std::condition_variable started;    // a task was queued, or the pool is ending
  std::condition_variable finished;   // a task is done
  bool ending = false;                // StopPool was called: the workers return
};

// Starts pool's workers. threads: those the build may use; 1 starts none.
void StartPool(WorkerPool& pool, unsigned threads);
// Queues task, which must stay where it is until it is done.
void PoolSubmit(WorkerPool& pool, PoolTask* task);
// Returns once task has run. Tasks are waited for in the order given.
void PoolWait(WorkerPool& pool, PoolTask* task);
// Lets the tasks that have started finish, drops the others, and ends
// the workers. A pool that was started is stopped before it goes, unless
// the process ends first.
void StopPool(WorkerPool& pool);

// The threads of this machine the process may run on, at least 1.
unsigned AvailableThreads();
