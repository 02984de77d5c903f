"""The production sources the checks in scripts/ read: the .cpp and .h files of the platform,
the framework, the modules and the terminal, less tests, their support files and the test
servers (*_prueba.h). Imported by check-state and check-transactions."""
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
FOLDERS = ['platform', 'genew', 'modules', 'terminal']


def is_test(path):
    name = os.path.basename(path)
    return ('_test' in name or name.endswith('_test_support.h') or name.endswith('_prueba.h') or
            '/testing/' in '/' + path or name.startswith('test_'))


def sources(skip=()):
    """Paths from the repository's root, in a fixed order; those under a folder of skip left out."""
    for folder in FOLDERS:
        for base, dirs, files in os.walk(os.path.join(ROOT, folder)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(('.cpp', '.h')):
                    path = os.path.relpath(os.path.join(base, name), ROOT)
                    if not path.startswith(tuple(skip)) and not is_test(path):
                        yield path
