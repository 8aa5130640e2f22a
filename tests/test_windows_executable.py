"""What Windows sees in Velunar.exe before running it."""

from pathlib import Path

import pefile

EXE = pefile.PE(str(Path(__file__).resolve().parent.parent / "build/windows/Velunar.exe"))


def test_it_is_a_stripped_gui_program():
    assert EXE.OPTIONAL_HEADER.Subsystem == pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"]
    assert EXE.FILE_HEADER.NumberOfSymbols == 0


def test_it_imports_only_from_windows_itself():
    imports = {
        library.dll.lower(): {symbol.name for symbol in library.imports}
        for library in EXE.DIRECTORY_ENTRY_IMPORT
    }
    assert imports.keys() == {b"kernel32.dll", b"msvcrt.dll", b"user32.dll", b"gdi32.dll"}
    assert {b"SetWindowPos", b"SetWindowRgn"} <= imports[b"user32.dll"]
    assert {b"CreateRectRgn", b"CombineRgn", b"DeleteObject"} <= imports[b"gdi32.dll"]


def test_the_version_resource():
    (fixed,) = EXE.VS_FIXEDFILEINFO
    assert (fixed.FileVersionMS, fixed.FileVersionLS) == (0x10000, 0)
    assert (fixed.ProductVersionMS, fixed.ProductVersionLS) == (0x10000, 0)

    blocks = {block.Key: block for block in EXE.FileInfo[0]}
    assert blocks[b"VarFileInfo"].Var[0].entry == {b"Translation": "0x0804 0x04b0"}
    (table,) = blocks[b"StringFileInfo"].StringTable
    assert table.LangID == b"080404B0"
    assert table.entries == {
        b"FileVersion": b"1.00",
        b"ProductVersion": b"1.00",
        b"ProductName": b"Velunar",
        b"InternalName": b"Velunar",
        b"OriginalFilename": b"Velunar.exe",
    }
