"""The cffi declarations of culmo._culmo, one file per area of the core library."""
