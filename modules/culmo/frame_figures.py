"""The figures the generated module frame must show: table sizes, kinds of
globals, and the byte layout of every record on x64. frame_check.py holds
the generated C to them, and the record layouts become compile-time
assertions against the core library's header."""

MODULE_NAME = "culmo._culmo"
MODULE_FORMAT_VERSION = 0x2601

TYPE_OPCODES = 319
FIELDS = 55
STRUCTURES = 18    # the 16 records and the 2 opaque structures
ENUMERATION_TYPES = 6
TYPE_NAMES_COUNT = 42
POINTER_ARGUMENTS = 158
GLOBALS_BY_KIND = {
    "_CFFI_OP_ENUM": 21,
    "_CFFI_OP_CPYTHON_BLTN_N": 13,  # no argument
    "_CFFI_OP_CPYTHON_BLTN_O": 38,  # one argument
    "_CFFI_OP_CPYTHON_BLTN_V": 51,  # two or more, as a tuple
    "_CFFI_OP_EXTERN_PYTHON": 9,
}
OPAQUE_STRUCTURES = ("CancelToken", "HttpClient")
# Holds an unnamed union, so cffi cannot check its fields one by one.
UNCHECKED_RECORDS = ("HeapStatisticsResult",)

# record: (size, alignment, [(field, offset, width), ...]) in declaration order.
RECORDS = {
    "AccountInformation": (24, 8, [("user_id", 0, 8), ("paired_user_id", 8, 8),
                                   ("team_id", 16, 8)]),
    "HostInformation": (40, 8, [("app_name", 0, 8), ("app_version", 8, 8),
                                ("build_channel", 16, 8), ("channel_id", 24, 8),
                                ("build_id", 32, 8)]),
    "ContextConfig": (40, 8, [("common", 0, 8), ("logging", 8, 8), ("metrics", 16, 1),
                              ("analytics", 17, 1), ("flagora", 24, 8),
                              ("auto_updater", 32, 8)]),
    "CommonConfig": (16, 8, [("cache_dir", 0, 8), ("database", 8, 8)]),
    "DatabaseConfig": (1, 1, [("recreate_database", 0, 1)]),
    "LoggingConfig": (16, 8, [("disk_config", 0, 8), ("debug_config", 8, 8)]),
    "DiskLoggingConfig": (24, 8, [("instance_id", 0, 4), ("backup_buffer_size", 8, 8),
                                  ("fallback_write_fn", 16, 8)]),
    "DebugLoggingConfig": (16, 8, [("write_to_console", 0, 1), ("extra_file", 8, 8)]),
    "FlagoraConfig": (1, 1, [("clear_cache_on_load", 0, 1)]),
    "AutoUpdaterConfig": (24, 8, [("update_client_path", 0, 8), ("updater_path", 8, 8),
                                  ("app_path", 16, 8)]),
    "Record": (56, 8, [("threadname", 0, 8), ("file", 8, 8), ("line", 16, 4), ("level", 20, 4),
                       ("msg", 24, 8), ("num_kvs", 32, 8), ("keys", 40, 8), ("values", 48, 8)]),
    "LogOptions": (1, 1, [("drop_if_cleaned_up", 0, 1)]),
    "Stat": (48, 8, [("log_ts", 0, 8), ("written_bytes", 8, 8), ("using_backup_buffer", 16, 1),
                     ("backups_found", 24, 8), ("backups_recovered", 32, 8),
                     ("records_dropped", 40, 8)]),
    "Span": (56, 8, [("ns", 0, 8), ("name", 8, 8), ("num_tags", 16, 8), ("tag_names", 24, 8),
                     ("tag_values", 32, 8), ("num_samples", 40, 8), ("sample_values", 48, 8)]),
    "HeapStatistics": (16, 8, [("size_in_use", 0, 8), ("time_to_retrieve_micros", 8, 8)]),
    "HeapStatisticsResult": (24, 8, [("tag", 0, 4), ("success", 8, 16),
                                     ("retrieval_failed", 8, 4)]),
}

# enumeration: enumerators and values, in declaration order.
ENUMERATIONS = {
    "BrowserType": [("Unknown", 0), ("Chrome", 1), ("Edge", 2)],
    "ConfigurationStatus": [("ConfigurationSuccess", 0), ("ConfigurationFailedToOpenDatabase", 1)],
    "HeapStatisticsResult_Tag": [("Success", 0), ("NotImplemented", 1), ("RetrievalFailed", 2)],
    "KeyStoreStatus": [("NoErr", 0), ("BufferTooShort", 1), ("MissingItem", 2),
                       ("OpenSSLError", 3), ("IOError", 4), ("RegistryError", 5),
                       ("JSONError", 6), ("UnexpectedPayloadError", 7)],
    "Level": [("INFO", 1), ("WARN", 2), ("CRITICAL", 3)],
    "UpdatePriority": [("Background", 0), ("Foreground", 1)],
}

HANDLE_NAMES = ("Counter", "KeyStore", "ListenerToken", "MetricsReporter", "RawContext", "Set",
                "Sink", "Stats", "Timer", "TraceLogger")
WINDOWS_TEXT_NAMES = ("TCHAR", "TBYTE", "LPTSTR", "PTSTR", "PTCHAR", "PTBYTE", "LPCTSTR",
                      "PCTSTR")
TYPE_NAMES = (tuple(RECORDS) + OPAQUE_STRUCTURES + tuple(ENUMERATIONS) + HANDLE_NAMES
              + WINDOWS_TEXT_NAMES)
