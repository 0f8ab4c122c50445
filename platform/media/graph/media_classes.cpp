/*
 * Ties three class identifiers to the functions that create their objects, so that clients can
 * make a graph, allocator or seeking helper by identifier alone.
 */
#include "platform/media/graph/media_classes.h"

#include "platform/com/com_runtime.h"
#include "platform/dshow/class_ids.h"
#include "platform/media/graph/detail/filter_graph.h"
#include "platform/media/samples/memory_allocator.h"
#include "platform/media/samples/seeking_pass_thru.h"

void RegisterMediaClasses() {
    CoRegisterClassCreator(CLSID_FilterGraph, &FilterGraph::Create);
    CoRegisterClassCreator(CLSID_MemoryAllocator, &MemoryAllocator::Create);
    CoRegisterClassCreator(CLSID_SeekingPassThru, &SeekingPassThru::Create);
}
