# Build-time settings of the product. Cache variables, so a test or release
# build can set them on the command line (-Dlog_upload_host=...).

set(VANTILE_BUILD_KEY "Vantile" CACHE STRING
    "Product word used in folder, mutex and registry names")
set(VANTILE_PRODUCT_VERSION "${PROJECT_VERSION}" CACHE STRING
    "Version of the application archive the installer carries")
set(log_upload_host "logs.vantile.com" CACHE STRING
    "Host (and optional :port) of the installer-log endpoint: https://<host>/installer/log")
set(recycle_bin_host "www.vantile.com" CACHE STRING
    "Host of the product's web site, whose /deleted_files page a sync root names as its recycle bin")
