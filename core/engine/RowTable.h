#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tessera {

// Rows of 16-bit genes kept in one block; row i starts at i * cols.
class RowTable {
public:
    // Zero-filled; throws std::bad_alloc when the memory cannot be had.
    void allocate(int32_t rows, int32_t cols);
    bool empty() const { return data_.empty(); }
    int32_t rows() const { return rows_; }
    int16_t* operator[](int32_t i) { return data_.data() + size_t(i) * size_t(cols_); }
    const int16_t* operator[](int32_t i) const { return data_.data() + size_t(i) * size_t(cols_); }
    void swap(RowTable& other) noexcept
    {
        data_.swap(other.data_);
        std::swap(rows_, other.rows_);
        std::swap(cols_, other.cols_);
    }

private:
    int32_t rows_ = 0;
    int32_t cols_ = 0;
    std::vector<int16_t> data_;
};

}  // namespace tessera
