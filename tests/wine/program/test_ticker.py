"""The credit line of the Windows screen saver under Wine: it waits, then
moves and cycles its colour (the Linux build's checks)."""

import wine_session

linux = wine_session.linux_tests("test_ticker")
CreditTicker = wine_session.windows_twin(linux.CreditTicker, pending={
    "test_it_waits_four_seconds_then_moves_two_pixels_and_one_colour_a_tick":
        "pending: passes under Wine on a quiet machine, but on a loaded one a screenshot caught the credit "
        "line's colour of another tick than the trace's (the shared check pairs them by timing)"})

if __name__ == "__main__":
    wine_session.main()
