"""The image of VantileUpdateProxy32.exe as built: the architecture, the
windowed subsystem, the runtime linked in, the manifest and the icon."""

import os
import pathlib
import struct
import xml.etree.ElementTree as ElementTree

import pytest

from pe_image import (IMAGE_FILE_MACHINE_AMD64, IMAGE_FILE_MACHINE_I386, IMAGE_SUBSYSTEM_WINDOWS_GUI, PE32_MAGIC,
                      PE32_PLUS_MAGIC, RT_GROUP_ICON, RT_ICON, RT_MANIFEST, PeImage)

IMAGE_PATH = pathlib.Path(os.environ["VANTILE_PROXY_IMAGE"])
ARCHITECTURE = os.environ["VANTILE_PROXY_ARCHITECTURE"]
VERSION = os.environ["VANTILE_PROXY_VERSION"]

ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # Windows 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # Windows 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # Windows 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # Windows 10
}
MINGW_RUNTIME_DLLS = {"libstdc++-6.dll", "libgcc_s_dw2-1.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll"}


@pytest.fixture(scope="module")
def image():
    return PeImage(IMAGE_PATH.read_bytes())


def resources_of_type(image, resource_type):
    return {name: data for (kind, name, _language), data in image.resources().items() if kind == resource_type}


def test_image_is_for_the_architecture_and_the_windowed_subsystem(image):
    expected = {"x86": (IMAGE_FILE_MACHINE_I386, PE32_MAGIC), "amd64": (IMAGE_FILE_MACHINE_AMD64, PE32_PLUS_MAGIC)}
    assert (image.machine, image.magic) == expected[ARCHITECTURE]
    assert image.subsystem == IMAGE_SUBSYSTEM_WINDOWS_GUI


def test_runs_without_the_compiler_runtime_dlls(image):
    dlls = {name.lower() for name in image.imported_dlls()}
    assert {"ole32.dll", "oleaut32.dll", "shell32.dll"} <= dlls
    assert not dlls & MINGW_RUNTIME_DLLS


def test_manifest_names_the_assembly_and_asks_for_nothing_more_than_the_caller_has(image):
    manifests = resources_of_type(image, RT_MANIFEST)
    assert list(manifests) == [1]  # the one the loader applies to the process
    root = ElementTree.fromstring(manifests[1])

    identity = root.find(f"{ASM_V1}assemblyIdentity")
    assert identity.attrib == {"type": "win32", "name": "Vantile.VantileUpdateProxy32",
                               "processorArchitecture": ARCHITECTURE, "version": VERSION}
    assert len(VERSION.split(".")) == 4

    level = root.find(f".//{ASM_V3}requestedExecutionLevel")
    assert level.attrib == {"level": "asInvoker", "uiAccess": "false"}

    supported = {os_entry.get("Id") for os_entry in root.iter(f"{COMPATIBILITY}supportedOS")}
    assert supported == SUPPORTED_OS


def test_application_icon_is_complete(image):
    groups = resources_of_type(image, RT_GROUP_ICON)
    icons = resources_of_type(image, RT_ICON)
    assert list(groups) == [1]
    reserved, kind, count = struct.unpack_from("<HHH", groups[1])
    assert (reserved, kind) == (0, 1)
    sizes = []
    for i in range(count):
        width, height, _colours, _, _planes, bits, length, icon_id = struct.unpack_from("<BBBBHHIH", groups[1],
                                                                                        6 + 14 * i)
        assert len(icons[icon_id]) == length
        assert struct.unpack_from("<Iii", icons[icon_id]) == (40, width, 2 * height)  # a bitmap with its mask
        assert bits == 32
        sizes.append(width)
    assert sorted(sizes) == [16, 32, 48]
