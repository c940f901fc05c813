on error resume next
Dim g_strTempScript : g_strTempScript = "@SCRIPT@"
Dim g_objFSO : Set g_objFSO = CreateObject("Scripting.FileSystemObject")
Call g_objFSO.DeleteFile(g_strTempScript)
Call Main()
Sub Main
Dim objSelect
Dim colObj
Dim objProjectData
Dim colDesignName
Dim strDesignName
Dim strRootBlock
Dim bFind
Dim objBlock
Dim strSheetNum
Dim colDoc
Dim objDoc
if Not Application.ActiveView is nothing then
Set colObj = Application.ActiveView.Query(VDM_COMP, VD_ALL)
For Each objSelect in colObj
if objSelect.Refdes = "U1" then
if Not objSelect.Parent is nothing then
objSelect.Parent.DeselectAll
end if
objSelect.Selected = true
exit sub
end if
Next
end if
Set objProjectData = Application.GetProjectData
if objProjectData is nothing then exit sub
Set colDesignName = objProjectData.GetiCDBDesigns
if colDesignName is nothing then exit sub
if colDesignName.GetCount < 1 then exit sub
strDesignName = colDesignName.Item(1)
strRootBlock = objProjectData.GetiCDBDesignRootBlock(strDesignName)
Set colObj = Application.DesignComponents("", strRootBlock, "-1", "STD", True)
if colObj is nothing then exit sub
bFind = false
For Each objSelect in colObj
if objSelect.RefDes = "U1" then
bFind = true
exit for
end if
Next
if bFind = false then exit sub
Set objBlock = objSelect.Parent
if objBlock is nothing then exit sub
strSheetNum = objBlock.SheetNum
Set colDoc = Application.SchematicSheetDocuments
if colDoc is nothing then exit sub
Set objDoc = colDoc.Open(strRootBlock, strSheetNum)
if objDoc is nothing then exit sub
objDoc.Activate
if Not Application.ActiveView is nothing then
Set colObj = Application.ActiveView.Query(VDM_COMP, VD_ALL)
For Each objSelect in colObj
if objSelect.Refdes = "U1" then
if Not objSelect.Parent is nothing then
objSelect.Parent.DeselectAll
end if
objSelect.Selected = true
exit sub
end if
Next
end if
End Sub
