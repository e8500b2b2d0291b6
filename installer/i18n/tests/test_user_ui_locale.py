"""user_ui_locale under Wine, whose UI language follows LC_ALL of the wine
process."""

import pytest

from vantile_testing import run_windows, windows_bin


@pytest.mark.parametrize(
    "lc_all, expected",
    [
        ("de_AT.UTF-8", "de-AT de"),
        ("fr_CA.UTF-8", "fr-CA fr_CA"),
        ("zh_HK.UTF-8", "zh-HK zh_TW"),
        ("pt_PT.UTF-8", "pt-PT en_US"),
        ("C", "en-US en_US"),
    ],
)
def test_ui_locale_follows_the_user_language(lc_all, expected):
    done = run_windows(windows_bin("vantile_print_ui_locale.exe"), env={"LC_ALL": lc_all})
    assert done.returncode == 0
    assert done.stdout.strip() == expected
