# Shared by the KLayout batch scripts of this folder (imported, not run).


def path_type(p):
    """The GDSII PATHTYPE of a KLayout path: 1 round, 0 flush, 2 square
    ends of half the width, 4 other extensions."""
    if p.round:
        return 1
    if p.bgn_ext == p.width // 2 and p.end_ext == p.width // 2:
        return 2
    return 0 if p.bgn_ext == 0 and p.end_ext == 0 else 4
