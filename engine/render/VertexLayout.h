#pragma once

#include <initializer_list>

namespace engine {

// Makes a vertex array with one array buffer of interleaved float vertices, attribute i
// taking sizes[i] floats in order. Both are left bound so the caller can fill the buffer
// (and bind an index buffer to the array). Needs a current GL context.
void MakeInterleavedArray(unsigned& vao, unsigned& vbo, std::initializer_list<int> sizes);

}  // namespace engine
