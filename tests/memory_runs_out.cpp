// Memory that runs out: from the first request of at least
// STATION_MEANS_REFUSED_REQUEST bytes on, every request is refused, as on a
// machine whose memory is used up. Linked in place of the standard
// allocation, with the real entry point and working storage.
#include <cstdlib>
#include <new>

namespace {

bool exhausted = false;

void* allocate(std::size_t size) {
    if (size >= STATION_MEANS_REFUSED_REQUEST) exhausted = true;
    if (!exhausted)
        if (void* bytes = std::malloc(size == 0 ? 1 : size)) return bytes;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* bytes) noexcept { std::free(bytes); }
void operator delete[](void* bytes) noexcept { std::free(bytes); }
void operator delete(void* bytes, std::size_t) noexcept { std::free(bytes); }
void operator delete[](void* bytes, std::size_t) noexcept { std::free(bytes); }
