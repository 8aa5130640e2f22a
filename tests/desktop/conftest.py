"""Gives each scenario a fresh copy of the chosen build on a desktop with the chosen manager."""

import pytest
from desktop import MANAGERS, Desktop
from programs import LinuxProgram, WindowsProgram

BUILDS = {"linux": LinuxProgram, "windows": WindowsProgram}


def pytest_addoption(parser):
    parser.addoption("--build", choices=BUILDS, default="linux")
    parser.addoption("--manager", choices=MANAGERS, default="openbox")


@pytest.fixture(scope="session")
def build(pytestconfig):
    return BUILDS[pytestconfig.getoption("build")]


@pytest.fixture(scope="session")
def desktop(pytestconfig, build):
    with Desktop(pytestconfig.getoption("manager")) as desktop, build.prepared(desktop):
        yield desktop


@pytest.fixture
def program(desktop, build, tmp_path):
    desktop.bring_backdrop_forward()
    desktop.events()
    with build(desktop, tmp_path) as program:
        yield program
