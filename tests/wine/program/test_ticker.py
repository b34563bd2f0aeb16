"""The credit line of the Windows screen saver under Wine: it waits, then
moves and cycles its colour (the Linux build's checks)."""

import wine_session

linux = wine_session.linux_tests("test_ticker")
CreditTicker = wine_session.windows_twin(linux.CreditTicker)

if __name__ == "__main__":
    wine_session.main()
