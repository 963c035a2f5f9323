// What reading a large file costs, counted in bytes allocated rather than in time: a reader
// that copies what it has read so far on every line allocates far more than the file holds.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

#include "ScopedFolder.h"
#include "problem/CityFile.h"
#include "problem/Dane.h"
#include "problem/Tsplib.h"

namespace {
std::atomic<size_t> allocatedBytes{0};
}  // namespace

// Every allocation of this test program is counted; the counting changes nothing else. The
// replaced news take their memory from malloc, so the replaced deletes free it: the compiler,
// which sees only free after new, is told so.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size)
{
    allocatedBytes += size;
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
// Every form of new and delete is replaced together, so memory is always freed by the form that
// allocated it (the library's temporary buffers use the nothrow forms).
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    allocatedBytes += size;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory, size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
#pragma GCC diagnostic pop

namespace tessera {
namespace {

template <typename Read>
size_t BytesAllocatedBy(Read read)
{
    const size_t before = allocatedBytes;
    read();
    return allocatedBytes - before;
}

std::string InstanceWithComments(int lines)
{
    std::string text = "NAME: c\nTYPE: TSP\n";
    for (int line = 0; line < lines; ++line)
        text += "COMMENT: " + std::string(90, 'c') + "\n";
    return text + "DIMENSION: 3\nEDGE_WEIGHT_TYPE: EUC_2D\nNODE_COORD_SECTION\n1 0 0\n2 3 0\n3 0 4\nEOF\n";
}

TEST(ReadCost, ManyCommentLinesCostAllocationsInProportionToTheFile)
{
    const std::string text = InstanceWithComments(4000);
    TsplibRead<TsplibInstance> read;
    const size_t bytes = BytesAllocatedBy([&] { read = ReadTsplibText(text, "comments.tsp"); });
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.value.comment.size(), 4000u * 91 - 1);
    EXPECT_LT(bytes, 16 * text.size()) << "a file of " << text.size() << " bytes";
}

TEST(ReadCost, CountingStopsPastTheMostCitiesARunTakes)
{
    std::string text;
    for (int city = 0; city < MaxCities + 2000; ++city)
        text += "1 2\n";
    text += "a line the format forbids, far past the cities a run can take\n";
    EXPECT_EQ(ReadCityText(text, nullptr).count, MaxCities + 1);

    const ::test::ScopedFolder scoped;
    const std::string path = (scoped.path() / "many.mst").string();
    std::ofstream(path, std::ios::binary) << text;
    EXPECT_EQ(CountFileCities(path).count, MaxCities + 1);
    EXPECT_EQ(ReadCityFile(path, nullptr).count, MaxCities + 1);
}

}  // namespace
}  // namespace tessera
