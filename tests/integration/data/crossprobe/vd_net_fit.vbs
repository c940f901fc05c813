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
bFind = false
if Not Application.ActiveView is nothing then
if Not Application.ActiveView.ActiveBlock is nothing then
Application.ActiveView.ActiveBlock.DeselectAll
Set colObj = Application.ActiveView.Query(VDM_NET, VD_ALL)
For Each objSelect in colObj
if objSelect.LogicalNetName = "GND" then
objSelect.Selected = true
bFind = true
end if
Next
Application.ActiveView.ZoomSelect
end if
end if
if bFind = true then exit sub
Set objProjectData = Application.GetProjectData
if objProjectData is nothing then exit sub
Set colDesignName = objProjectData.GetiCDBDesigns
if colDesignName is nothing then exit sub
if colDesignName.GetCount < 1 then exit sub
strDesignName = colDesignName.Item(1)
strRootBlock = objProjectData.GetiCDBDesignRootBlock(strDesignName)
Set colObj = Application.DesignNets("", strRootBlock, "-1", "STD", True)
if colObj is nothing then exit sub
bFind = false
For Each objSelect in colObj
if objSelect.LogicalNetName = "GND" then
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
objBlock.DeSelectAll
Set colObj = Application.DesignNets("", strRootBlock, "-1", "STD", True)
if colObj is nothing then exit sub
For Each objSelect in colObj
if objSelect.LogicalNetName = "GND" then
objSelect.Selected = True
end if
Next
if Application.ActiveView is nothing then exit sub
Application.ActiveView.ZoomSelect
End Sub
