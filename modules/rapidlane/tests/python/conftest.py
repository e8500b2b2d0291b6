import gc
import os
import tempfile

import pytest
import rapidlane
from hypothesis.configuration import set_hypothesis_home_dir

# Hypothesis keeps caches on disk; keep them out of the source tree.
set_hypothesis_home_dir(os.path.join(tempfile.gettempdir(), "rapidlane-hypothesis"))


@pytest.fixture(autouse=True)
def no_path_outlives_its_test():
    """A path built by a test and still listed in the intern table once the
    test's own references are gone has leaked."""
    gc.collect()
    before = rapidlane._get_interned_objects()
    yield
    gc.collect()
    leaked = rapidlane._get_interned_objects() - before
    assert not leaked, f"paths leaked: {sorted(map(repr, leaked))}"
