// The job pool for one test.
#pragma once
#include "zynlib/core/jobthreadmanager.h"

// Created when none exists and destroyed afterwards, since workers that parsed keep
// libxml2's per-thread state until they end.
class ScopedJobPool {
public:
    ScopedJobPool() : created_(!ZynLib::JobThreadManager::Get()) {
        if (created_)
            ZynLib::JobThreadManager::Create();
    }
    ~ScopedJobPool() {
        if (created_)
            ZynLib::JobThreadManager::Destroy();
    }
    ScopedJobPool(const ScopedJobPool&) = delete;
    ScopedJobPool& operator=(const ScopedJobPool&) = delete;

private:
    bool created_;
};
