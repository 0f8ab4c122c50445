/*
 * Checks the COM runtime's creation rules with a class whose creator always fails with
 * E_OUTOFMEMORY: getting that code back proves that the call reached the creator and was not
 * refused earlier. The creator also records the outer object it was given. Each runtime test
 * balances its CoInitialize calls, because the first one depends on starting uninitialised. The
 * last test uses a second thread to check that the critical section counts its owner's entries.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/com/com_runtime.h"
#include "platform/com/critical_section.h"

namespace {

constexpr CLSID kTestClass = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
IUnknown* lastOuter = nullptr;

HRESULT CreateNothing(IUnknown* outer, REFIID, void** object) {
    lastOuter = outer;
    *object = nullptr;
    return E_OUTOFMEMORY;
}

}  // namespace

TEST(ComRuntime, CreationNeedsInitialisationAndARegisteredClass) {
    // Starting from a non-null value shows that the failed call itself clears the pointer.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), CO_E_NOTINITIALIZED);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE) << "counted";
    EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
    CoRegisterClassCreator(kTestClass, CreateNothing);
    EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), E_OUTOFMEMORY);
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), CO_E_NOTINITIALIZED);
}

TEST(ComRuntime, AggregationOnlyThroughTheInnerUnknown) {
    CoInitialize(nullptr);
    CoRegisterClassCreator(kTestClass, CreateNothing);
    // An invented address will do, since the creator only stores it.
    IUnknown* outer = reinterpret_cast<IUnknown*>(0x10);
    void* object = nullptr;
    constexpr IID someInterface = {9, 9, 9, {}};
    EXPECT_EQ(CoCreateInstance(kTestClass, outer, CLSCTX_INPROC_SERVER, someInterface, &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(CoCreateInstance(kTestClass, outer, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), E_OUTOFMEMORY);
    EXPECT_EQ(lastOuter, outer);
    CoUninitialize();
}

TEST(CriticalSection, IsReentrantAndExcludesOtherThreadsUntilFullyLeft) {
    CriticalSection section;
    std::atomic<bool> entered{false};
    section.Enter();
    section.Enter();
    std::thread other([&] {
        CriticalSectionLock lock(section);
        entered = true;
    });
    section.Leave();
    // Gives the other thread time to get in, should one Leave wrongly release a section entered
    // twice.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered) << "still held once";
    section.Leave();
    other.join();
    EXPECT_TRUE(entered);
}
