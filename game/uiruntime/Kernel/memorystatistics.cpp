// uiruntime/Kernel/memorystatistics.cpp
#include "uiruntime/Kernel/memorystatistics.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "uiruntime/Framework/filestream.h"
#include "uiruntime/Kernel/akassert.h"
#include "uiruntime/Kernel/memoryheap.h"
#include "uiruntime/Kernel/memorymanager.h"

namespace Praxa {

namespace {
// Reports never allocate: each line is formatted into a fixed buffer and cut there.
void Line(CFileStream* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Line(CFileStream* stream, const char* format, ...) {
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (stream)
        (void)stream->Write(text, std::strlen(text));
    else
        Log(LOGLEVEL_MESSAGE, "%s", text);
}

size_t K(uint64_t bytes) { return size_t(bytes >> 10); }

struct SRow {
    char m_Name[48];
    uint64_t m_Heap, m_Hits, m_Used, m_Align, m_Miss;
};

void PrintRow(CFileStream* stream, const SRow& row) {
    Line(stream, "%-20s %7zuk %8zu %5zu%% %5zu%% %6zu", row.m_Name, K(row.m_Heap), size_t(row.m_Hits), size_t(row.m_Used),
         size_t(row.m_Align), size_t(row.m_Miss));
}

uint64_t Align(uint64_t requested, uint64_t usedBytes) { return usedBytes ? requested * 100 / usedBytes : 100; }
}  // namespace

uint64_t CMemoryStatistics::GetRequestedBytes(bool peak) {
    const CMemoryManager* manager = CMemoryManager::GetRegistered(0);
    if (!AK_CHECK(manager, "s_PoolManagers[0]")) return 0;
    const EMemoryValue value = peak ? MEMVALUE_PEAK : MEMVALUE_CURRENT;
    return manager->GetHitProbe().GetBytes(MEMSCOPE_RESET, value) + manager->GetMissProbe().GetBytes(MEMSCOPE_RESET, value);
}

void CMemoryStatistics::SimpleReport(CFileStream* stream) {
    Line(stream, "\n --- STAGE SIMPLE MEMORY REPORT ---");
    const CMemoryManager* manager = CMemoryManager::GetRegistered(0);
    if (!AK_CHECK(manager, "s_PoolManagers[0]")) return;
    CMemoryProbe probe = manager->GetHitProbe();
    probe += manager->GetMissProbe();
    auto values = [&](const CMemoryProbe& p, EMemoryScope scope, const char* format) {
        Line(stream, format, K(p.GetBytes(scope, MEMVALUE_CURRENT)), size_t(p.GetCalls(scope, MEMVALUE_CURRENT)),
             K(p.GetBytes(scope, MEMVALUE_PEAK)), size_t(p.GetCalls(scope, MEMVALUE_PEAK)), K(p.GetBytes(scope, MEMVALUE_ALLOC)),
             size_t(p.GetCalls(scope, MEMVALUE_ALLOC)), K(p.GetBytes(scope, MEMVALUE_FREE)), size_t(p.GetCalls(scope, MEMVALUE_FREE)));
    };
    Line(stream, "PRESENTATION:    Current        Peak           Alloc          Free");
    values(probe, MEMSCOPE_GLOBAL, "Global:%12zuk(%4zu)%8zuk(%4zu)%8zuk(%4zu)%8zuk(%4zu)");
    values(probe, MEMSCOPE_RESET, "Reset: %12zuk(%4zu)%8zuk(%4zu)%8zuk(%4zu)%8zuk(%4zu)");
    const CMemoryProbe& heap = CMemoryHeap::GetProbe();
    Line(stream, "HEAP:");
    values(heap, MEMSCOPE_GLOBAL, "Global:%12zuk(%4zu)%8zuk(%4zu)%8zuk(%4zu)%8zuk(%4zu)");
    values(heap, MEMSCOPE_RESET, "Reset: %12zuk(%4zu)%8zuk(%4zu)%8zuk(%4zu)%8zuk(%4zu)");
    const int64_t overhead = CMemoryProbe::GetTrackingOverhead() + int64_t(sizeof(SHeapRecord)) * AK_MEMORY_HEAPTRACKINGSIZE;
    Line(stream, "Tracking overhead: %zuk", K(uint64_t(std::max<int64_t>(overhead, 0))));
}

void CMemoryStatistics::HeapReport(CFileStream* stream) {
    Line(stream, "\n --- STAGE HEAP MEMORY REPORT ---");
    // Sorted by size without a buffer of our own: each pass prints the next larger records.
    const int32_t count = CMemoryHeap::GetRecordCount();
    int32_t position = 0;
    uint64_t floor = 0;
    bool first = true;
    while (position < count) {
        uint64_t next = UINT64_MAX;
        for (int32_t r = 0; r < count; ++r) {
            const SHeapRecord* record = CMemoryHeap::GetRecord(r);
            if (record && (first ? record->m_Size >= floor : record->m_Size > floor)) next = std::min(next, record->m_Size);
        }
        if (next == UINT64_MAX) break;
        for (int32_t r = 0; r < count; ++r) {
            const SHeapRecord* record = CMemoryHeap::GetRecord(r);
            if (!record || record->m_Size != next) continue;
            Line(stream, "%3d. %8zu bytes - \"%s\" - %s (%d)", position++, size_t(record->m_Size), record->m_Tag ? record->m_Tag : "",
                 record->m_File ? record->m_File : "", record->m_Line);
        }
        floor = next;
        first = false;
    }
}

void CMemoryStatistics::LineReport(CFileStream* stream) {
    Line(stream, "\n--- STAGE LINE MEMORY REPORT ---");
    Line(stream, " Unavailable: AK_MEMORY_LINETRACKING not defined in this build");
}

void CMemoryStatistics::PoolReport(bool peak, bool global, CFileStream* stream) {
    const EMemoryScope scope = global ? MEMSCOPE_GLOBAL : MEMSCOPE_RESET;
    const EMemoryValue value = peak ? MEMVALUE_PEAK : MEMVALUE_CURRENT;
    const CMemoryProbe& heap = CMemoryHeap::GetProbe();
    Line(stream, "\n --- STAGE POOL MEMORY REPORT ---");
    Line(stream, "Mode:           %s %s\nTotal Heap:   %7zuk(%zu)\nPresentation: %7zuk", global ? "GLOBAL" : "RESET",
         peak ? "PEAK" : "CURRENT", K(heap.GetBytes(scope, value)), size_t(heap.GetCalls(scope, value)), K(GetRequestedBytes(peak)));
    Line(stream, "=POOLS=                  HEAP     HITS   USED  ALIGN   MISS");
    Line(stream, "-----------------------------------------------------------------");

    SRow all{"All Managers", 0, 0, 0, 0, 0};
    uint64_t allRequested = 0, allUsedBytes = 0;
    for (uint32_t m = 0; m < AK_MEMORY_MANAGERCOUNT; ++m) {
        const CMemoryManager* manager = CMemoryManager::GetRegistered(m);
        if (!manager) continue;
        for (uint32_t p = 0; p < AK_MEMORY_POOLCOUNT; ++p) {
            const CMemoryPool* pool = manager->GetPool(p);
            const SPoolData* data = manager->GetPoolData(p);
            if (!pool || !data || pool->GetChunkCount() == 0) break;
            const uint64_t hits = data->m_Hits.GetCalls(scope, value);
            all.m_Heap += pool->GetChunkSize() * pool->GetChunkCount();
            all.m_Hits += hits;
            all.m_Miss += data->m_Misses.GetCalls(scope, value);
            allRequested += data->m_Hits.GetBytes(scope, value);
            allUsedBytes += hits * pool->GetChunkSize();
        }
    }
    all.m_Align = Align(allRequested, allUsedBytes);
    Line(stream, "All Managers         %7zuk %8zu %5zu%% %5zu%% %6zu\n", K(all.m_Heap), size_t(all.m_Hits), size_t(0),
         size_t(all.m_Align), size_t(all.m_Miss));

    for (uint32_t m = 0; m < AK_MEMORY_MANAGERCOUNT; ++m) {
        const CMemoryManager* manager = CMemoryManager::GetRegistered(m);
        if (!manager) continue;
        SRow pools[AK_MEMORY_POOLCOUNT];
        uint32_t poolCount = 0;
        SRow total{};
        std::snprintf(total.m_Name, sizeof total.m_Name, "  %s", manager->GetName());
        uint64_t requested = 0, usedBytes = 0;
        for (uint32_t p = 0; p < AK_MEMORY_POOLCOUNT; ++p) {
            const CMemoryPool* pool = manager->GetPool(p);
            const SPoolData* data = manager->GetPoolData(p);
            if (!AK_CHECK(data, "thePoolData") || !pool || pool->GetChunkCount() == 0) break;
            SRow& row = pools[poolCount++];
            std::snprintf(row.m_Name, sizeof row.m_Name, "    %u: %4zub x %4zu", p, pool->GetChunkSize(), pool->GetChunkCount());
            row.m_Heap = pool->GetChunkSize() * pool->GetChunkCount();
            row.m_Hits = data->m_Hits.GetCalls(scope, value);
            row.m_Used = row.m_Hits * 100 / pool->GetChunkCount();
            row.m_Align = Align(data->m_Hits.GetBytes(scope, value), row.m_Hits * pool->GetChunkSize());
            row.m_Miss = data->m_Misses.GetCalls(scope, value);
            total.m_Heap += row.m_Heap;
            total.m_Hits += row.m_Hits;
            total.m_Miss += row.m_Miss;
            requested += data->m_Hits.GetBytes(scope, value);
            usedBytes += row.m_Hits * pool->GetChunkSize();
        }
        total.m_Align = Align(requested, usedBytes);
        if (total.m_Heap == 0) continue;
        PrintRow(stream, total);
        for (uint32_t p = 0; p < poolCount; ++p)
            if (pools[p].m_Heap) PrintRow(stream, pools[p]);
        if (global) {
            Line(stream, "    Histogram: Only available in RESET mode");
            continue;
        }
        // The ten heaviest size classes, largest first; empty places show as 0.
        uint32_t classes[10] = {};
        uint64_t values[10] = {};
        for (uint32_t c = 0; c < AK_MEMORY_HISTOGRAMSIZE; ++c) {
            const SHistogramEntry& entry = manager->GetHistogram(c);
            const uint64_t v = peak ? entry.m_Peak : entry.m_Current;
            uint32_t smallest = 0;
            for (uint32_t k = 1; k < 10; ++k)
                if (values[k] < values[smallest]) smallest = k;
            if (v > values[smallest]) classes[smallest] = c, values[smallest] = v;
        }
        for (uint32_t i = 0; i < 10; ++i)
            for (uint32_t j = i + 1; j < 10; ++j)
                if (values[j] > values[i]) std::swap(values[i], values[j]), std::swap(classes[i], classes[j]);
        size_t z[20];
        for (uint32_t i = 0; i < 10; ++i) z[2 * i] = values[i] ? classes[i] : 0, z[2 * i + 1] = size_t(values[i]);
        Line(stream, "    Histogram: 1:%3zub(%3zu) 2:%3zub(%3zu) 3:%3zub(%3zu) 4:%3zub(%3zu)  5:%3zub(%3zu)", z[0], z[1], z[2], z[3],
             z[4], z[5], z[6], z[7], z[8], z[9]);
        Line(stream, "               6:%3zub(%3zu) 7:%3zub(%3zu) 8:%3zub(%3zu) 9:%3zub(%3zu) 10:%3zub(%3zu)", z[10], z[11], z[12],
             z[13], z[14], z[15], z[16], z[17], z[18], z[19]);
    }
}

void CMemoryStatistics::FullReport(CFileStream* stream) {
    SimpleReport(stream);
    HeapReport(stream);
    LineReport(stream);
    PoolReport(false, false, stream);
    PoolReport(true, false, stream);
    PoolReport(false, true, stream);
    PoolReport(true, true, stream);
}

}  // namespace Praxa
