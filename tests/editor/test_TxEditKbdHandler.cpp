/*
 * Pins how the handler chains of TTxEditKbdHandler run: newest registration first, with key chains
 * ending once a handler sets the key or character to zero, while mouse and cursor chains carry on
 * to the oldest. Handlers are registered under an id built from an address, and the same id
 * removes them. The tests run the chains directly with a null sender, and most handlers append to
 * a log, so the expected string shows both who ran and in what order. The last two tests cover
 * handlers that act on their own chain during a call.
 */
#include "editor/TxEditKbdHandler.h"
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace {
// Only the addresses of the members matter: they serve as distinct handler ids, and their values
// are never read.
struct Owner {
    int a, b, c;
};
} // namespace

TEST(TxEditKbdHandlerTest, KeyDownRunsNewestFirstAndStopsAtZero)
{
    TTxEditKbdHandler h;
    Owner o{};
    std::string log;
    h.AddKeyDownHandler({&o.a}, [&](TObject*, uint16_t& key, TShiftState) { log += "a"; key = 0; });
    h.AddKeyDownHandler({&o.b}, [&](TObject*, uint16_t&, TShiftState) { log += "b"; });
    uint16_t key = 'X';
    h.ExecuteKeyDown(nullptr, key, {});
    EXPECT_EQ(log, "ba");
    EXPECT_EQ(key, 0);

    // The newest handler now zeroes the key itself, so neither b nor a is reached.
    h.AddKeyDownHandler({&o.c}, [&](TObject*, uint16_t& k, TShiftState) { log += "c"; k = 0; });
    log.clear();
    key = 'X';
    h.ExecuteKeyDown(nullptr, key, {});
    EXPECT_EQ(log, "c");

    // Key up and key press follow the same rule.
    h.AddKeyUpHandler({&o.a}, [&](TObject*, uint16_t& k, TShiftState) { log += "u"; k = 0; });
    h.AddKeyUpHandler({&o.b}, [&](TObject*, uint16_t& k, TShiftState) { log += "v"; k = 0; });
    h.KeyPressHandlers().Add({&o.a}, [&](TObject*, char&) { log += "p"; });
    h.KeyPressHandlers().Add({&o.b}, [&](TObject*, char& ch) { log += "q"; ch = 0; });
    log.clear();
    // The key is set again because the run before left it at 0.
    h.ExecuteKeyUp(nullptr, key = 'X', {});
    char ch = 'x';
    h.ExecuteKeyPress(nullptr, ch);
    EXPECT_EQ(log, "vq");
}

TEST(TxEditKbdHandlerTest, RemoveTakesNewestSameMethod)
{
    TTxEditKbdHandler h;
    Owner o{};
    std::string log;
    auto add = [&](TMethodId id, char tag) {
        h.AddMouseDownHandler(id, [&log, tag](TObject*, TMouseButton, TShiftState, int, int) { log += tag; });
    };
    add({&o.a, 0}, '1');
    add({&o.a, 1}, '2');
    add({&o.a, 0}, '3');
    // Ids 0 and 1 on one address count as different methods. Of 1, 2 and 3 this takes 3, the
    // newest with id 0, so 2 and 1 remain and run in that order.
    h.RemoveMouseDownHandler({&o.a, 0});
    h.RemoveMouseDownHandler({&o.b, 0}); // never registered
    h.RemoveMouseUpHandler({&o.a, 1});   // other chain
    ASSERT_EQ(h.MouseDownHandlers().Count(), 2);
    h.ExecuteMouseDown(nullptr, mbLeft, {}, 3, 4);
    EXPECT_EQ(log, "21");
}

TEST(TxEditKbdHandlerTest, MouseChainsCallEveryHandler)
{
    TTxEditKbdHandler h;
    Owner o{};
    std::string log;
    h.AddMouseUpHandler({&o.a}, [&](TObject*, TMouseButton b, TShiftState, int x, int y) {
        log += "a" + std::to_string(int(b)) + std::to_string(x) + std::to_string(y);
    });
    h.AddMouseUpHandler({&o.b}, [&](TObject*, TMouseButton, TShiftState, int, int) { log += "b"; });
    h.ExecuteMouseUp(nullptr, mbRight, {}, 5, 6);
    // b logs first, then a adds its tag, 1 for mbRight and the coordinates 5 and 6.
    EXPECT_EQ(log, "ba156");

    // Each cursor handler sees the choice of the one before.
    h.AddMouseCursorHandler({&o.a}, [](TObject*, const TBufferCoord&, TCursor& c) { c = c == crIBeam ? crArrow : crDefault; });
    h.AddMouseCursorHandler({&o.b}, [](TObject*, const TBufferCoord& p, TCursor& c) { if (p.LineNo == 2) c = crIBeam; });
    TCursor cursor = crDefault;
    h.ExecuteMouseCursor(nullptr, BufferCoord(1, 2), cursor);
    EXPECT_EQ(cursor, crArrow);
}

TEST(TxEditKbdHandlerTest, NoReentryAndRecoveryAfterThrow)
{
    TTxEditKbdHandler h;
    Owner o{};
    int calls = 0;
    h.AddKeyDownHandler({&o.a}, [&](TObject*, uint16_t&, TShiftState) {
        ++calls;
        uint16_t again = 'Y';
        h.ExecuteKeyDown(nullptr, again, {}); // a handler sending a key to the same editor
        if (calls == 1)
            throw std::runtime_error("boom");
    });
    uint16_t key = 'X';
    EXPECT_THROW(h.ExecuteKeyDown(nullptr, key, {}), std::runtime_error);
    EXPECT_EQ(calls, 1);
    // The chain must accept keys again after the exception; if it still counted as running, calls
    // would stay at 1.
    h.ExecuteKeyDown(nullptr, key, {});
    EXPECT_EQ(calls, 2);
}

TEST(TxEditKbdHandlerTest, HandlerMayUnregisterWhileChainRuns)
{
    TTxEditKbdHandler h;
    Owner o{};
    std::string log;
    h.AddKeyDownHandler({&o.a}, [&](TObject*, uint16_t&, TShiftState) { log += "a"; });
    // A string of 64 characters normally lives on the heap, so reading it from a destroyed closure
    // would touch freed memory.
    h.AddKeyDownHandler({&o.b}, [&, big = std::string(64, 'b')](TObject*, uint16_t&, TShiftState) {
        h.RemoveKeyDownHandler({&o.b}); // itself; its captures must survive the call
        h.RemoveKeyDownHandler({&o.a});
        log += big.substr(0, 1);
    });
    uint16_t key = 'X';
    h.ExecuteKeyDown(nullptr, key, {});
    // a was still due to run when b removed it, so it must not appear.
    EXPECT_EQ(log, "b");
    EXPECT_EQ(h.KeyDownHandlers().Count(), 0);
}
