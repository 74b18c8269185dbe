// zynlib/core/workerthread.cpp
#include "zynlib/core/workerthread.h"

namespace ZynLib {

void WorkerThread::Start(Runnable* body) {
    if (thread_)
        return;
    stop_.store(0, std::memory_order_release);
    thread_ = Thread::Create();
    if (thread_)
        thread_->Start(body);
}

void WorkerThread::Stop() {
    if (!thread_)
        return;
    // The word is set before the post, so the woken body cannot miss it.
    stop_.store(1, std::memory_order_release);
    wake_.Post();
    thread_->Wait(0);
    thread_.reset();
}

}  // namespace ZynLib
