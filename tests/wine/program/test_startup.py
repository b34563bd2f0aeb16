"""Start-up of the Windows screen saver under Wine: the full-screen
switches, the titles of a first and a second instance and the immediate end
of a third (the Linux build's checks)."""

import wine_session

linux = wine_session.linux_tests("test_startup")
FullScreenStart = wine_session.windows_twin(linux.FullScreenStart)

if __name__ == "__main__":
    wine_session.main()
