#pragma once
// Large buffers whose pages are mapped before they are first written. A
// fresh page costs a page fault on first touch; a screen-sized buffer is
// thousands of them, which on a virtual machine costs more than the work
// done in the buffer and sits on the way to the first frame. Mapping them in
// one call is several times cheaper.
#include <cstddef>
#include <vector>

namespace tavrin::core {

// Maps the whole pages inside [data, data + bytes) ahead of the first
// write. A hint: where the system cannot, pages come on first touch.
void populate_memory(void* data, std::size_t bytes);

// v.resize(n), its new elements value-initialised, with new storage mapped
// ahead first.
template <class T>
void resize_populated(std::vector<T>& v, std::size_t n) {
    if (n > v.capacity()) {
        v.reserve(n);
        populate_memory(v.data() + v.size(), (n - v.size()) * sizeof(T));
    }
    v.resize(n);
}

}  // namespace tavrin::core
